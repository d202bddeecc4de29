#pragma once
// The texts of the settings modal's shown page, read from the layout.
#include <string>

namespace page_texts {

// The texts and icons of the whole modal (its header's tabs and icons, the
// shown page with its footers): one line for each fault, "[overlap]" for
// two whose boxes overlap, "[outside]" for one past the modal's border,
// "[cut]" for one cut at the side by its scroll container, "[spill]" for
// one out of its button at a side, "[lines]" for a button's text on more lines
// than one and "[gap]" for the header's buttons that overlap or a text or
// icon there within 4 px of another of them; then "[texts] <width>x<height> tab <index>: <n> texts, <m>
// faults"; "[texts] no page" while the modal is not open.
std::string report();

// The shared prompt: "[prompt] <header> | <content>" with the words it
// shows, or "[prompt] hidden".
std::string prompt_report();

}  // namespace page_texts
