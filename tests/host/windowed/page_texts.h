#pragma once
// The texts of the settings modal's shown page, read from the layout.
#include <string>

namespace page_texts {

// One "[overlap] ..." line for each two texts of the page whose glyph boxes
// overlap, then "[texts] <width>x<height> tab <index>: <n> texts, <m>
// overlaps"; "[texts] no page" while the modal is not open.
std::string report();

}  // namespace page_texts
