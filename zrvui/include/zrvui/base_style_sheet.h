#pragma once
// The base style sheet of every UI document (21 rules), built before the
// program's entry runs.
#include <string>

namespace zrvui {

extern const std::string base_style_sheet;

}  // namespace zrvui
