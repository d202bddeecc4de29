#pragma once
// A modal whose header carries a row of tab headers and whose body shows
// one tab's contents at a time. A tab leaves (to another tab, or with the
// modal's close) only when it agrees; the body is rebuilt at the next
// update after the current tab changed.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "zrvui/menus/modal.h"

namespace zrvui {

class TabSet;

enum class TabCloseContext : uint32_t { SwitchTab = 0, CloseModal = 1 };

using TabCreateCallback = std::function<void(ContextId, Element*)>;
using TabCanCloseCallback = std::function<bool(TabCloseContext)>;
using TabOnCloseCallback = std::function<void(TabCloseContext)>;

class TabContext {
public:
    TabContext(std::string label, std::string id, TabCreateCallback create, TabCanCloseCallback can_close,
               TabOnCloseCallback on_close);
    virtual ~TabContext();
    TabContext(const TabContext&) = default;
    TabContext& operator=(const TabContext&) = default;

    void create_contents(ContextId context, Element* parent);
    // True when no callback is set.
    bool can_close(TabCloseContext reason);
    void on_close(TabCloseContext reason);

    std::string label;
    std::string id;
    TabCreateCallback create_callback;
    TabCanCloseCallback can_close_callback;
    TabOnCloseCallback on_close_callback;
};

class TabbedModal : public Modal {
public:
    // The context must be open on the calling thread.
    TabbedModal(ResourceId id, Document* parent, ContextId context, ModalType type);
    ~TabbedModal() override;
    // A new context holding a new tabbed modal; the context is closed again.
    static TabbedModal* create_modal(ModalType type) { return create_in_new_context<TabbedModal>(type); }

    void add_tab(const std::string& label, const std::string& id, TabCreateCallback create,
                 TabCanCloseCallback can_close, TabOnCloseCallback on_close);
    int add_tab(const TabContext& tab);
    int initialize_tab(TabContext& tab);
    // Activates with notification; unknown ids and indices change nothing.
    void open_tab(const std::string& id);
    void open_tab(int index);
    void set_tab_enabled(const std::string& id, bool enabled);
    void cycle_tab(int direction);
    void handle_tab_change(int new_index);

    void open() override;
    // False when the current tab refused.
    bool close() override;
    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "TabbedModal"; }

    std::vector<TabContext> tabs;
    TabSet* tab_set = nullptr;
    int32_t built_tab_index = -1;
    int32_t current_tab_index = -1;

private:
    bool is_valid_tab(int index) const { return index >= 0 && index < int(tabs.size()); }
    int find_tab(const std::string& id) const;
};

}  // namespace zrvui
