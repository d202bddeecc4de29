/*
 * Runs the windows for hosting and joining an online game, with layout and behaviour kept apart
 * from the toolkit. Each dialog is a model: a front end calls on_create, feeds it commands, edits,
 * selections and timer ticks, and shows it again when its revision moves, until end() sets a
 * result. run_online_dialogs_with joins the steps: settings are loaded, edited by a dialog and
 * saved, and only then is a connection tried. The dialogs share one settings object and one
 * LanDiscovery, so a listener or beacon socket opened there is closed before the dialog ends.
 */
#include "host/online_dialogs.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "host/online.h"
#include "platform/message_box.h"
#include "platform/net.h"

namespace host {
namespace {

using K = ControlKind;

// The four numbers are x, y, width and height in dialog units; the last flag restricts an edit to
// digits. Controls with id 0 are fixed texts that the front end does not refresh, while those with
// an id can be changed through set_text.
constexpr ControlSpec kHostControls[] = {
    {K::Label, 0, "You are player 1. Your partner joins as player 2; both games start together.", 10, 8, 240, 18, false},
    {K::Label, 0, "Your address (give it to your partner):", 10, 30, 240, 10, false},
    {K::Edit, kIdAddress, "", 10, 42, 180, 13, false},
    {K::Button, kIdCopy, "Copy", 196, 41, 54, 15, false},
    {K::Label, kIdVpnNote, "", 10, 60, 240, 20, false},
    {K::Label, 0, "Port:", 10, 88, 100, 10, false},
    {K::Edit, kIdPort, "", 120, 86, 60, 13, true},
    {K::Label, 0, "Input delay (frames):", 10, 106, 100, 10, false},
    {K::Edit, kIdDelay, "", 120, 104, 60, 13, true},
    {K::DefaultButton, kIdOk, "Host", 140, 128, 54, 15, false},
    {K::Button, kIdCancel, "Cancel", 198, 128, 54, 15, false},
};
constexpr ControlSpec kJoinControls[] = {
    {K::Label, kIdListCaption, "Games found on your network and Radmin VPN:", 10, 8, 240, 10, false},
    {K::ListBox, kIdGameList, "", 10, 20, 240, 64, false},
    {K::Label, 0, "Host address (filled in when a game is found, you can type another):", 10, 90, 240, 10, false},
    {K::Edit, kIdAddress, "", 10, 102, 240, 13, false},
    {K::Label, 0, "Port:", 10, 124, 100, 10, false},
    {K::Edit, kIdPort, "", 120, 122, 60, 13, true},
    {K::DefaultButton, kIdOk, "Join", 140, 146, 54, 15, false},
    {K::Button, kIdCancel, "Cancel", 198, 146, 54, 15, false},
};
constexpr ControlSpec kWaitControls[] = {
    {K::Label, kIdWaitText, "", 10, 10, 210, 30, false},
    {K::Button, kIdCancel, "Cancel", 166, 48, 54, 15, false},
};
const DialogSpec kHostSpec{100, "Steel Fist Saga - Host an online game", 260, 150, kHostControls};
const DialogSpec kJoinSpec{101, "Steel Fist Saga - Join an online game", 260, 168, kJoinControls};
const DialogSpec kWaitSpec{102, "Steel Fist Saga - Waiting for player 2", 230, 70, kWaitControls};

constexpr const char* kPortRange = "The port must be between 1 and 65535.";
constexpr size_t kFieldMax = 63;

bool valid_port(uint32_t port) {
    return port >= 1 && port <= 65535;
}

// The prompt line of one game in the join list.
std::string game_line(const LanGame& g) {
    char line[160];
    std::snprintf(line, sizeof(line), "%s  -  %s%s  -  %u of %u players", g.host_name, g.address,
                  g.radmin ? " (Radmin)" : "", g.players, g.max_players);
    return line;
}

// Order counts: the same games in a different order compare as changed, which makes the timer
// rebuild the list.
bool same_games(const std::vector<LanGame>& a, const std::vector<LanGame>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::strcmp(a[i].address, b[i].address) != 0 || a[i].port != b[i].port || a[i].players != b[i].players) {
            return false;
        }
    }
    return true;
}

// Message boxes through the platform layer (SDL, or stderr when there is no
// display); no clipboard.
class PlainServices : public DialogServices {
public:
    void message_box(const std::string& caption, const std::string& text, bool warning) override {
        platform::show_message_box(warning ? platform::MessageBoxKind::Warning : platform::MessageBoxKind::Information,
                                   caption, text);
    }
    bool set_clipboard(const std::string&) override { return false; }
};

}  // namespace

const DialogSpec& host_dialog_spec() {
    return kHostSpec;
}
const DialogSpec& join_dialog_spec() {
    return kJoinSpec;
}
const DialogSpec& wait_dialog_spec() {
    return kWaitSpec;
}

// Leading spaces are skipped, then the rest must be digits. Empty text, a stray character or a
// value above 32 bits gives 0, which callers reject or clamp: "  42" gives 42, but "42 " and
// "4294967296" both give 0.
uint32_t dialog_number(const std::string& text) {
    size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos) {
        return 0;
    }
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return 0;
        }
        value = value * 10 + uint64_t(text[i] - '0');
        if (value > 0xFFFFFFFFull) {
            return 0;
        }
    }
    return uint32_t(value);
}

std::string DialogModel::text(int id) const {
    if (auto it = texts_.find(id); it != texts_.end()) {
        return it->second;
    }
    for (const ControlSpec& c : spec_.controls) {
        if (c.id == id) {
            return c.text;
        }
    }
    return {};
}

// The revision is raised even if the text is the same; a front end compares it with the one it
// last showed to decide whether to refresh.
void DialogModel::set_text(int id, const std::string& text) {
    texts_[id] = text;
    ++revision_;
}

void DialogModel::on_command(int id) {
    if (id == kIdCancel) {
        end(kIdCancel);
    }
}

// An index outside the current lines, negative included, becomes -1, meaning no selection. With 3
// lines, 2 is kept and 3 becomes -1.
void DialogModel::on_list_selected(int index) {
    list_selection_ = index >= 0 && size_t(index) < list_lines_.size() ? index : -1;
    ++revision_;
}

void DialogModel::end(int result) {
    ended_ = true;
    result_ = result;
    ++revision_;
}

void DialogModel::set_list(std::vector<std::string> lines, int selection) {
    list_lines_ = std::move(lines);
    list_selection_ = selection;
    ++revision_;
}

void HostDialog::on_create() {
    char address[64];
    bool radmin = false;
    lan_.host_address_text(address, sizeof(address), &radmin);
    set_text(kIdAddress, address);
    set_text(kIdVpnNote, radmin ? "Radmin VPN found: your partner will see this game in the Join list."
                                : "No Radmin VPN found: this is your network address. A partner on another network "
                                  "needs Radmin VPN or a forwarded TCP port.");
    set_text(kIdPort, std::to_string(uint32_t(settings_.port)));
    set_text(kIdDelay, std::to_string(uint32_t(settings_.delay)));
}

void HostDialog::on_command(int id) {
    if (id == kIdCopy) {
        services().set_clipboard(text(kIdAddress).substr(0, kFieldMax));
    } else if (id == kIdOk) {
        const uint32_t port = dialog_number(text(kIdPort));
        const uint32_t delay = dialog_number(text(kIdDelay));
        if (!valid_port(port)) {
            services().message_box("Host a game", kPortRange, false);
            return;
        }
        settings_.port = int(port);
        // An empty or unreadable delay arrives as 0 and becomes 1; 45 becomes 30.
        settings_.delay = int(std::clamp<uint32_t>(delay, 1, 30));
        end(kIdOk);
    } else {
        DialogModel::on_command(id);
    }
}

void JoinDialog::on_create() {
    set_text(kIdAddress, settings_.last_host);
    set_text(kIdPort, std::to_string(uint32_t(settings_.port)));
    typed_address_ = false;
    games_.clear();
    set_list({}, -1);
    // Failing to listen does not end the dialog: the caption says so and an address can still be
    // typed.
    if (lan_.open_listener() != 0) {
        set_text(kIdListCaption, "Games found: (search not available - another copy is already searching)");
    }
    set_timer(300);
}

// Polls for games and rebuilds the list only when the result differs from the last one. While the
// user has not typed an address, the address and port fields follow the selected row.
void JoinDialog::on_timer() {
    LanGame polled[kMaxLanGames];
    const size_t n = lan_.poll_games(polled, kMaxLanGames);
    std::vector<LanGame> games(polled, polled + n);
    if (same_games(games, games_)) {
        return;
    }
    const int remembered = list_selection();
    std::vector<std::string> lines;
    for (const LanGame& g : games) {
        lines.push_back(game_line(g));
    }
    // games_ must change together with the lines, because on_list_selected uses the list index to
    // look up games_.
    games_ = std::move(games);
    if (games_.empty()) {
        set_list({}, -1);
        return;
    }
    // The selection is kept by position, not by game. With row 2 selected, a list that shrinks to
    // 2 games falls back to row 0, as does a list with no earlier selection.
    const int selected = remembered >= 0 && size_t(remembered) < games_.size() ? remembered : 0;
    set_list(std::move(lines), selected);
    if (!typed_address_) {
        set_text(kIdAddress, games_[selected].address);
        set_text(kIdPort, std::to_string(games_[selected].port));
    }
}

// The base method checks the index first, so games_ is read only with a valid row. Picking a row
// also clears typed_address_, letting later list changes fill the fields again.
void JoinDialog::on_list_selected(int index) {
    DialogModel::on_list_selected(index);
    if (list_selection() >= 0) {
        const LanGame& g = games_[size_t(list_selection())];
        set_text(kIdAddress, g.address);
        set_text(kIdPort, std::to_string(g.port));
        typed_address_ = false;
    }
}

// A change counts as typing only if the address field has the focus. Once set, typed_address_
// stops on_timer from overwriting the address.
void JoinDialog::on_edit_changed(int id, bool has_focus) {
    if (id == kIdAddress && has_focus) {
        typed_address_ = true;
    }
}

void JoinDialog::stop_search() {
    set_timer(0);
    lan_.close_listener();
}

// The search must stop on both ways out, hence a Cancel branch here instead of the base one. A
// rejected address or port returns early and leaves the search running.
void JoinDialog::on_command(int id) {
    if (id == kIdOk) {
        // At most 63 characters are kept; a space or a quote anywhere in them rejects the address,
        // even a leading or trailing space.
        const std::string address = text(kIdAddress).substr(0, kFieldMax);
        if (address.empty() || address.find_first_of(" \"") != std::string::npos) {
            services().message_box("Join a game", "Type the host's address, or wait for the game to appear in the list.",
                                   false);
            return;
        }
        const uint32_t port = dialog_number(text(kIdPort));
        if (!valid_port(port)) {
            services().message_box("Join a game", kPortRange, false);
            return;
        }
        settings_.port = int(port);
        settings_.last_host = address;
        stop_search();
        end(kIdOk);
    } else if (id == kIdCancel) {
        stop_search();
        end(kIdCancel);
    }
}

void WaitDialog::on_create() {
    set_text(kIdWaitText, wait_text_);
    set_timer(200);
}

// Each tick sends a beacon and then tries to accept a player. On success the timer and beacon
// socket are shut down before the dialog ends, so the game is no longer announced.
void WaitDialog::on_timer() {
    lan_.send_beacon(settings_.port, 2, 1);
    if (accept_(0)) {
        set_timer(0);
        lan_.close_beacon_socket();
        end(kIdOk);
    }
}

// Cancel only ends the announcing here; run_online_dialogs_with calls online_close once the dialog
// has returned.
void WaitDialog::on_command(int id) {
    if (id == kIdCancel) {
        set_timer(0);
        lan_.close_beacon_socket();
        end(kIdCancel);
    }
}

// Returns true only after online_join or the accept in WaitDialog has succeeded; a cancel or a
// failure gives false.
bool run_online_dialogs_with(bool join, DialogFrontEnd& front_end, DialogServices& services, LanDiscovery& lan) {
    load_online_settings();
    OnlineSettings& settings = online_settings();
    if (join) {
        JoinDialog dialog(services, settings, lan);
        if (front_end.run_modal(dialog) != kIdOk) {
            return false;
        }
        // Saved before connecting, so an address that fails to answer is still offered next time.
        save_online_settings();
        const std::string address = settings.last_host + ":" + std::to_string(settings.port);
        if (online_join(address, 10)) {
            return true;
        }
        services.message_box("Join a game", "Could not join " + address + ".\nIs the host waiting, and running the same game?",
                             true);
        return false;
    }
    HostDialog dialog(services, settings, lan);
    if (front_end.run_modal(dialog) != kIdOk) {
        return false;
    }
    save_online_settings();
    if (!online_listen(settings.port, settings.delay)) {
        services.message_box("Host a game", "Could not use that port (another program has it?). Try another port.",
                             true);
        return false;
    }
    char address[64];
    lan.host_address_text(address, sizeof(address), nullptr);
    const std::string wait_text = "Hosting at " + std::string(address) + ":" + std::to_string(settings.port) +
                                  ". Waiting for player 2 to join; the game starts as soon as they do.";
    WaitDialog wait(services, settings, lan, wait_text, online_accept);
    if (front_end.run_modal(wait) == kIdOk) {
        return true;
    }
    // Undoes online_listen when the wait is cancelled.
    online_close();
    return false;
}

bool run_online_dialogs(bool join, const std::filesystem::path& settings_file) {
    set_online_settings_path(settings_file);
    DialogFrontEnd* front_end = gtk_dialog_front_end();
    if (front_end == nullptr) {
        std::fprintf(stderr, "[online] the online dialogs need a display; use --host or --join instead\n");
        return false;
    }
    // Front end and services are the same object, so the null check above covers both.
    return run_online_dialogs_with(join, *front_end, *gtk_dialog_services(), lan_discovery());
}

// Drives the host and join models without a window, calling on_create and on_timer itself. It
// changes the settings in memory only and returns 0 if a game was listed, otherwise 1.
int online_dialog_selftest() {
    OnlineSettings& settings = online_settings();
    settings.port = 7848;
    settings.delay = 3;
    PlainServices services;
    LanDiscovery& lan = lan_discovery();

    HostDialog host(services, settings, lan);
    host.on_create();
    std::printf("host dialog: address %s, port %u, delay %u\n  note: %s\n", host.text(kIdAddress).substr(0, 63).c_str(),
                dialog_number(host.text(kIdPort)), dialog_number(host.text(kIdDelay)),
                host.text(kIdVpnNote).substr(0, 199).c_str());

    // The join dialog hears this program's own beacon through 127.0.0.1.
    JoinDialog join(services, settings, lan);
    join.on_create();
    // Its 300 ms timer runs while messages are dispatched in 150 ms passes.
    uint64_t next_timer = platform::net::monotonic_ms() + uint64_t(join.timer_ms());
    // Up to 20 passes of 150 ms give the search about 3 seconds; a beacon goes out in each pass,
    // and the 300 ms timer fires about every second pass.
    for (int attempt = 0; attempt < 20 && join.list_lines().empty(); ++attempt) {
        lan.send_beacon(settings.port, 2, 1);
        const uint64_t end = platform::net::monotonic_ms() + 150;
        for (uint64_t now = platform::net::monotonic_ms(); now < end; now = platform::net::monotonic_ms()) {
            if (now >= next_timer) {
                join.on_timer();
                next_timer = now + uint64_t(join.timer_ms());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    const size_t listed = join.list_lines().size();
    std::printf("join dialog: %d game(s) listed: %s\n  address field: %s, port %u\n", int(listed),
                listed > 0 ? join.list_lines()[0].c_str() : "", join.text(kIdAddress).c_str(),
                dialog_number(join.text(kIdPort)));
    // No command ends this dialog, so the listener and beacon socket are closed by hand.
    join.stop_search();
    lan.close_beacon_socket();
    return listed > 0 ? 0 : 1;
}

}  // namespace host
