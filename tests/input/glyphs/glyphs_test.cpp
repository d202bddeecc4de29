/*
 * Checks the text shown for a binding, first through InputField::to_string for the different input
 * types and then by counting the keys for which get_key_glyph has an entry. An empty slot gives an
 * empty string, while an id or type without a glyph gives "UNKNOWN", so the two can be told apart.
 */
#include <gtest/gtest.h>

#include "zrvinput/game_input.h"
#include "zrvinput/glyphs.h"

namespace {
using namespace zrvinput;

TEST(Glyphs, BindingTexts) {
    struct Case {
        InputType type;
        int32_t id;
        const char* text;
    };
    // Numbers cast to types that have no glyphs: unlike None, they must give "UNKNOWN" even with
    // id 44, which is a known key.
    const auto kind2 = static_cast<InputType>(2);
    const auto kind5 = static_cast<InputType>(5);
    const Case cases[] = {
        {InputType::None, 0, ""},
        {InputType::None, 44, ""},  // empty slot, whatever its id
        {InputType::Keyboard, 225, "L\u2429"},
        {InputType::Keyboard, 229, "R\u2429"},
        {InputType::Keyboard, 62, "\u2464"},  // F5
        {InputType::Keyboard, 106, "F15"},
        {InputType::Keyboard, 115, "F24"},
        {InputType::Keyboard, 4, "\uFF21"},
        {InputType::Keyboard, 29, "\uFF3A"},
        {InputType::Keyboard, 30, "\uFF11"},
        {InputType::Keyboard, 39, "\uFF10"},
        {InputType::Keyboard, 44, "\u243A"},
        {InputType::Keyboard, 73, "\u2434"},  // Insert
        {InputType::Keyboard, 82, "\u23F6"},
        {InputType::Keyboard, 83, "\u2433"},
        {InputType::Keyboard, 45, "UNKNOWN"},   // minus
        {InputType::Keyboard, 89, "UNKNOWN"},   // keypad 1
        {InputType::Keyboard, 224, "UNKNOWN"},  // Left Control
        {InputType::Keyboard, -1, "UNKNOWN"},
        {InputType::ControllerButton, 0, "\u21A7"},
        {InputType::ControllerButton, 14, "\u21A0"},
        {InputType::ControllerButton, 20, "\u21E7"},
        {InputType::ControllerButton, 21, "UNKNOWN"},
        {InputType::ControllerButton, -1, "UNKNOWN"},
        {InputType::ControllerAxis, -2, "\u21BE"},
        {InputType::ControllerAxis, 2, "\u21C2"},
        {InputType::ControllerAxis, 1, "\u21C0"},
        {InputType::ControllerAxis, -4, "\u21BF"},
        {InputType::ControllerAxis, 5, "\u2196"},
        {InputType::ControllerAxis, -6, "\u21DD"},
        {InputType::ControllerAxis, 0, "UNKNOWN"},
        {InputType::ControllerAxis, 7, "UNKNOWN"},
        {InputType::ControllerAxis, -7, "UNKNOWN"},
        {kind2, 0, "UNKNOWN"},
        {kind2, 44, "UNKNOWN"},
        {kind5, 1, "UNKNOWN"},
    };
    for (const Case& c : cases) {
        // The type is cast to a number because a scoped enum has no stream output of its own.
        EXPECT_EQ((InputField{c.type, c.id}.to_string()), c.text)
            << "type " << static_cast<uint32_t>(c.type) << " id " << c.id;
    }
}

TEST(Glyphs, KeyTableHasItsEntriesOnly) {
    int known = 0;
    for (int sc = -1; sc < 512; sc++) {
        // The comparison binds tighter than +=, so an id with a glyph adds 1. Running from -1 to
        // 511 also catches entries outside the expected ids, and adding or dropping a glyph means
        // changing the 82 below.
        known += get_key_glyph(sc) != "UNKNOWN";
    }
    EXPECT_EQ(known, 82);
    EXPECT_EQ(get_key_glyph(69), "\u246B");  // F12
    EXPECT_EQ(get_key_glyph(104), "F13");
}

}  // namespace
