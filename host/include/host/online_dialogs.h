#pragma once
// The online dialogs as models: host a game (100), join one (101) and wait
// for player 2 (102). A model holds its fields by control id, its timer and
// its handlers; a front end (GTK when a display is there) shows it, and the
// self-test and the tests drive it without one.
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "host/lan_discovery.h"
#include "host/online_settings.h"

namespace host {

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdAddress = 1003;
inline constexpr int kIdPort = 1004;
inline constexpr int kIdDelay = 1005;
inline constexpr int kIdVpnNote = 1006;
inline constexpr int kIdCopy = 1007;
inline constexpr int kIdGameList = 1008;
inline constexpr int kIdListCaption = 1009;
inline constexpr int kIdWaitText = 1010;

// One control of a dialog's layout (dialog units).
enum class ControlKind { Label, Edit, Button, DefaultButton, ListBox };
struct ControlSpec {
    ControlKind kind;
    int id;  // 0: no id
    const char* text;
    int x, y, width, height;
    bool digits_only;
};
struct DialogSpec {
    int resource;
    const char* caption;
    int width, height;
    std::span<const ControlSpec> controls;
};
const DialogSpec& host_dialog_spec();
const DialogSpec& join_dialog_spec();
const DialogSpec& wait_dialog_spec();

// What the dialogs show outside themselves.
class DialogServices {
public:
    virtual ~DialogServices() = default;
    // A box with one OK button; warning or plain.
    virtual void message_box(const std::string& caption, const std::string& text, bool warning) = 0;
    // Replaces the clipboard with plain text; false when it cannot be opened.
    virtual bool set_clipboard(const std::string& text) = 0;
};

class DialogModel {
public:
    DialogModel(const DialogSpec& spec, DialogServices& services) : spec_(spec), services_(services) {}
    virtual ~DialogModel() = default;

    const DialogSpec& spec() const { return spec_; }
    // Control texts; a control never set reads as its layout text.
    std::string text(int id) const;
    void set_text(int id, const std::string& text);
    // The list box's lines and selected line (-1: none).
    const std::vector<std::string>& list_lines() const { return list_lines_; }
    int list_selection() const { return list_selection_; }
    // Timer period in milliseconds; 0 when stopped.
    int timer_ms() const { return timer_ms_; }
    bool ended() const { return ended_; }
    int result() const { return result_; }
    // Grows whenever something the front end shows has changed.
    uint64_t revision() const { return revision_; }

    // Events, as a front end or a test delivers them.
    virtual void on_create() {}
    virtual void on_command(int id);
    virtual void on_timer() {}
    // The user typed into an edit field.
    virtual void on_edit_changed(int id, bool has_focus) {}
    virtual void on_list_selected(int index);
    virtual void on_list_activated() { on_command(kIdOk); }

protected:
    void end(int result);
    void set_timer(int ms) { timer_ms_ = ms; ++revision_; }
    void set_list(std::vector<std::string> lines, int selection);
    DialogServices& services() { return services_; }

private:
    const DialogSpec& spec_;
    DialogServices& services_;
    std::map<int, std::string> texts_;
    std::vector<std::string> list_lines_;
    int list_selection_ = -1;
    int timer_ms_ = 0;
    bool ended_ = false;
    int result_ = 0;
    uint64_t revision_ = 0;
};

// Dialog 100: the address to give the partner, the port and the delay.
class HostDialog : public DialogModel {
public:
    HostDialog(DialogServices& services, OnlineSettings& settings, LanDiscovery& lan)
        : DialogModel(host_dialog_spec(), services), settings_(settings), lan_(lan) {}
    void on_create() override;
    void on_command(int id) override;

private:
    OnlineSettings& settings_;
    LanDiscovery& lan_;
};

// Dialog 101: games heard on the network, or an address typed in.
class JoinDialog : public DialogModel {
public:
    JoinDialog(DialogServices& services, OnlineSettings& settings, LanDiscovery& lan)
        : DialogModel(join_dialog_spec(), services), settings_(settings), lan_(lan) {}
    void on_create() override;
    void on_command(int id) override;
    void on_timer() override;
    void on_edit_changed(int id, bool has_focus) override;
    void on_list_selected(int index) override;
    // Stops the timer and the search (also the self-test's way out).
    void stop_search();

private:
    OnlineSettings& settings_;
    LanDiscovery& lan_;
    std::vector<LanGame> games_;
    bool typed_address_ = false;
};

// Dialog 102: beacons and admission attempts until player 2 is in.
class WaitDialog : public DialogModel {
public:
    // accept(timeout_ms) makes one admission attempt.
    WaitDialog(DialogServices& services, OnlineSettings& settings, LanDiscovery& lan, std::string wait_text,
               std::function<bool(int)> accept)
        : DialogModel(wait_dialog_spec(), services),
          settings_(settings),
          lan_(lan),
          wait_text_(std::move(wait_text)),
          accept_(std::move(accept)) {}
    void on_create() override;
    void on_command(int id) override;
    void on_timer() override;

private:
    OnlineSettings& settings_;
    LanDiscovery& lan_;
    std::string wait_text_;
    std::function<bool(int)> accept_;
};

// Shows a model modally until it ends; returns its result, or -1 when it
// cannot be shown.
class DialogFrontEnd {
public:
    virtual ~DialogFrontEnd() = default;
    virtual int run_modal(DialogModel& dialog) = 0;
};

// The GTK front end and its services, or null without a display.
DialogFrontEnd* gtk_dialog_front_end();
DialogServices* gtk_dialog_services();

// The --mp flow with the given front end, services and discovery; the
// session is the program's.
bool run_online_dialogs_with(bool join, DialogFrontEnd& front_end, DialogServices& services, LanDiscovery& lan);

// A control's number as an unsigned value; 0 for anything else.
uint32_t dialog_number(const std::string& text);

}  // namespace host
