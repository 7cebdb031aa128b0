#pragma once
// Physical keys and mouse buttons by name. Values run from 0 without gaps so that files can name
// them (a key binding field reads "Space", "LeftArrow", ...).
#include <array>

#include "engine/core/FieldCodec.h"

namespace eng {

enum class KeyCode {
    None, Backspace, Tab, Return, Escape, Space, Delete, Insert, Home, End, PageUp, PageDown,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    UpArrow, DownArrow, RightArrow, LeftArrow,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    Minus, Equals, Comma, Period, Slash, BackQuote, Semicolon, Quote, LeftBracket, RightBracket, Backslash,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9, KeypadEnter,
    Mouse0, Mouse1, Mouse2, Mouse3, Mouse4,
    Count
};

template <> struct EnumNames<KeyCode> {
    static constexpr std::array names{
        "None", "Backspace", "Tab", "Return", "Escape", "Space", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
        "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
        "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V",
        "W", "X", "Y", "Z",
        "UpArrow", "DownArrow", "RightArrow", "LeftArrow",
        "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
        "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
        "Minus", "Equals", "Comma", "Period", "Slash", "BackQuote", "Semicolon", "Quote", "LeftBracket",
        "RightBracket", "Backslash",
        "Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4", "Keypad5", "Keypad6", "Keypad7", "Keypad8", "Keypad9",
        "KeypadEnter",
        "Mouse0", "Mouse1", "Mouse2", "Mouse3", "Mouse4"};
    static_assert(names.size() == static_cast<size_t>(KeyCode::Count));
};

/// The key's name as files spell it ("Space"); "None" for out-of-range values.
const char* KeyName(KeyCode k);
/// The key for a name, either the file spelling ("LeftArrow") or the short one ("left", "space", "a");
/// KeyCode::None when unknown.
KeyCode KeyFromName(std::string_view name);

}  // namespace eng
