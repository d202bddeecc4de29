#include "zrvui/base_style_sheet.h"

namespace zrvui {

// The scroll bars and form controls of every document; "PrimaryL" needs the
// theme's colour parser.
const std::string base_style_sheet = R"(*, *:before, *:after { box-sizing: border-box; }
div, p, h1 { display: block; }
em { font-style: italic; }
strong { font-weight: bold; }
select { text-align: left; }
p { text-align: left; }
input.text, input.password, select, textarea { height: auto; }
input.radio { flex: 0; width: 0dp; nav-up: auto; nav-right: auto; nav-down: auto; nav-left: auto; tab-index: auto; focus: auto; }
input.checkbox { width: 20dp; height: 20dp; nav-up: auto; nav-right: auto; nav-down: auto; nav-left: auto; tab-index: auto; focus: auto; }
scrollbarvertical, scrollbarhorizontal { margin: 0; border: 0; }
scrollbarvertical slidertrack, scrollbarhorizontal slidertrack { background: PrimaryL; opacity: 0.05; }
scrollbarvertical sliderbar, scrollbarhorizontal sliderbar { border-radius: 5dp; background: PrimaryL; opacity: 0.1; }
scrollbarvertical sliderbar:hover:not(:active), scrollbarhorizontal sliderbar:hover:not(:active) { opacity: 0.2; }
scrollbarvertical sliderbar:active, scrollbarhorizontal sliderbar:active { opacity: 0.3; }
scrollbarvertical sliderarrowdec, scrollbarvertical sliderarrowinc, scrollbarhorizontal sliderarrowdec, scrollbarhorizontal sliderarrowinc { width: 0; height: 0; }
scrollbarvertical { width: 12dp; }
scrollbarvertical slidertrack { width: 12dp; }
scrollbarvertical sliderbar { width: 12dp; }
scrollbarhorizontal { height: 12dp; }
scrollbarhorizontal slidertrack { height: 12dp; }
scrollbarhorizontal sliderbar { height: 12dp; }
)";

}  // namespace zrvui
