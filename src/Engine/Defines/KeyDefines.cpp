/*
 * Registers the keyboard constants scripts see: key states, then SDL2 scan codes, key codes and
 * modifier masks, each table under its SDL prefix. Every table is appended in its own order, so
 * the define table holds them in exactly the sequence of the calls below. Scan codes and key codes
 * use many of the same names, but their different prefixes keep the resulting define names apart.
 */
#include "Engine/Defines.h"

namespace Tessel3D
{

namespace
{

// SDL2's scan codes, named "SDL_SCANCODE_" + name, in SDL's order.
// clang-format off
const SNamedValue SCAN_CODES[] = {
    {"UNKNOWN", 0}, {"A", 4}, {"B", 5}, {"C", 6}, {"D", 7}, {"E", 8}, {"F", 9}, {"G", 10}, {"H", 11}, {"I", 12},
    {"J", 13}, {"K", 14}, {"L", 15}, {"M", 16}, {"N", 17}, {"O", 18}, {"P", 19}, {"Q", 20}, {"R", 21}, {"S", 22},
    {"T", 23}, {"U", 24}, {"V", 25}, {"W", 26}, {"X", 27}, {"Y", 28}, {"Z", 29}, {"1", 30}, {"2", 31}, {"3", 32},
    {"4", 33}, {"5", 34}, {"6", 35}, {"7", 36}, {"8", 37}, {"9", 38}, {"0", 39}, {"RETURN", 40}, {"ESCAPE", 41},
    {"BACKSPACE", 42}, {"TAB", 43}, {"SPACE", 44}, {"MINUS", 45}, {"EQUALS", 46}, {"LEFTBRACKET", 47},
    {"RIGHTBRACKET", 48}, {"BACKSLASH", 49}, {"NONUSHASH", 50}, {"SEMICOLON", 51}, {"APOSTROPHE", 52}, {"GRAVE", 53},
    {"COMMA", 54}, {"PERIOD", 55}, {"SLASH", 56}, {"CAPSLOCK", 57}, {"F1", 58}, {"F2", 59}, {"F3", 60}, {"F4", 61},
    {"F5", 62}, {"F6", 63}, {"F7", 64}, {"F8", 65}, {"F9", 66}, {"F10", 67}, {"F11", 68}, {"F12", 69},
    {"PRINTSCREEN", 70}, {"SCROLLLOCK", 71}, {"PAUSE", 72}, {"INSERT", 73}, {"HOME", 74}, {"PAGEUP", 75},
    {"DELETE", 76}, {"END", 77}, {"PAGEDOWN", 78}, {"RIGHT", 79}, {"LEFT", 80}, {"DOWN", 81}, {"UP", 82},
    {"NUMLOCKCLEAR", 83}, {"KP_DIVIDE", 84}, {"KP_MULTIPLY", 85}, {"KP_MINUS", 86}, {"KP_PLUS", 87}, {"KP_ENTER", 88},
    {"KP_1", 89}, {"KP_2", 90}, {"KP_3", 91}, {"KP_4", 92}, {"KP_5", 93}, {"KP_6", 94}, {"KP_7", 95}, {"KP_8", 96},
    {"KP_9", 97}, {"KP_0", 98}, {"KP_PERIOD", 99}, {"NONUSBACKSLASH", 100}, {"APPLICATION", 101}, {"POWER", 102},
    {"KP_EQUALS", 103}, {"F13", 104}, {"F14", 105}, {"F15", 106}, {"F16", 107}, {"F17", 108}, {"F18", 109},
    {"F19", 110}, {"F20", 111}, {"F21", 112}, {"F22", 113}, {"F23", 114}, {"F24", 115}, {"EXECUTE", 116}, {"HELP", 117},
    {"MENU", 118}, {"SELECT", 119}, {"STOP", 120}, {"AGAIN", 121}, {"UNDO", 122}, {"CUT", 123}, {"COPY", 124},
    {"PASTE", 125}, {"FIND", 126}, {"MUTE", 127}, {"VOLUMEUP", 128}, {"VOLUMEDOWN", 129}, {"KP_COMMA", 133},
    {"KP_EQUALSAS400", 134}, {"INTERNATIONAL1", 135}, {"INTERNATIONAL2", 136}, {"INTERNATIONAL3", 137},
    {"INTERNATIONAL4", 138}, {"INTERNATIONAL5", 139}, {"INTERNATIONAL6", 140}, {"INTERNATIONAL7", 141},
    {"INTERNATIONAL8", 142}, {"INTERNATIONAL9", 143}, {"LANG1", 144}, {"LANG2", 145}, {"LANG3", 146}, {"LANG4", 147},
    {"LANG5", 148}, {"LANG6", 149}, {"LANG7", 150}, {"LANG8", 151}, {"LANG9", 152}, {"ALTERASE", 153}, {"SYSREQ", 154},
    {"CANCEL", 155}, {"CLEAR", 156}, {"PRIOR", 157}, {"RETURN2", 158}, {"SEPARATOR", 159}, {"OUT", 160}, {"OPER", 161},
    {"CLEARAGAIN", 162}, {"CRSEL", 163}, {"EXSEL", 164}, {"KP_00", 176}, {"KP_000", 177}, {"THOUSANDSSEPARATOR", 178},
    {"DECIMALSEPARATOR", 179}, {"CURRENCYUNIT", 180}, {"CURRENCYSUBUNIT", 181}, {"KP_LEFTPAREN", 182},
    {"KP_RIGHTPAREN", 183}, {"KP_LEFTBRACE", 184}, {"KP_RIGHTBRACE", 185}, {"KP_TAB", 186}, {"KP_BACKSPACE", 187},
    {"KP_A", 188}, {"KP_B", 189}, {"KP_C", 190}, {"KP_D", 191}, {"KP_E", 192}, {"KP_F", 193}, {"KP_XOR", 194},
    {"KP_POWER", 195}, {"KP_PERCENT", 196}, {"KP_LESS", 197}, {"KP_GREATER", 198}, {"KP_AMPERSAND", 199},
    {"KP_DBLAMPERSAND", 200}, {"KP_VERTICALBAR", 201}, {"KP_DBLVERTICALBAR", 202}, {"KP_COLON", 203}, {"KP_HASH", 204},
    {"KP_SPACE", 205}, {"KP_AT", 206}, {"KP_EXCLAM", 207}, {"KP_MEMSTORE", 208}, {"KP_MEMRECALL", 209},
    {"KP_MEMCLEAR", 210}, {"KP_MEMADD", 211}, {"KP_MEMSUBTRACT", 212}, {"KP_MEMMULTIPLY", 213}, {"KP_MEMDIVIDE", 214},
    {"KP_PLUSMINUS", 215}, {"KP_CLEAR", 216}, {"KP_CLEARENTRY", 217}, {"KP_BINARY", 218}, {"KP_OCTAL", 219},
    {"KP_DECIMAL", 220}, {"KP_HEXADECIMAL", 221}, {"LCTRL", 224}, {"LSHIFT", 225}, {"LALT", 226}, {"LGUI", 227},
    {"RCTRL", 228}, {"RSHIFT", 229}, {"RALT", 230}, {"RGUI", 231}, {"MODE", 257}, {"AUDIONEXT", 258},
    {"AUDIOPREV", 259}, {"AUDIOSTOP", 260}, {"AUDIOPLAY", 261}, {"AUDIOMUTE", 262}, {"MEDIASELECT", 263}, {"WWW", 264},
    {"MAIL", 265}, {"CALCULATOR", 266}, {"COMPUTER", 267}, {"AC_SEARCH", 268}, {"AC_HOME", 269}, {"AC_BACK", 270},
    {"AC_FORWARD", 271}, {"AC_STOP", 272}, {"AC_REFRESH", 273}, {"AC_BOOKMARKS", 274}, {"BRIGHTNESSDOWN", 275},
    {"BRIGHTNESSUP", 276}, {"DISPLAYSWITCH", 277}, {"KBDILLUMTOGGLE", 278}, {"KBDILLUMDOWN", 279}, {"KBDILLUMUP", 280},
    {"EJECT", 281}, {"SLEEP", 282}, {"APP1", 283}, {"APP2", 284}, {"AUDIOREWIND", 285}, {"AUDIOFASTFORWARD", 286},
};
// clang-format on

// SDL2's key codes, named "SDLK_" + name, in SDL's order: printable keys are their
// character, the others their scan code with bit 30 set.
// clang-format off
const SNamedValue KEY_CODES[] = {
    {"UNKNOWN", 0}, {"RETURN", 13}, {"ESCAPE", 27}, {"BACKSPACE", 8}, {"TAB", 9}, {"SPACE", 32}, {"EXCLAIM", 33},
    {"QUOTEDBL", 34}, {"HASH", 35}, {"PERCENT", 37}, {"DOLLAR", 36}, {"AMPERSAND", 38}, {"QUOTE", 39},
    {"LEFTPAREN", 40}, {"RIGHTPAREN", 41}, {"ASTERISK", 42}, {"PLUS", 43}, {"COMMA", 44}, {"MINUS", 45}, {"PERIOD", 46},
    {"SLASH", 47}, {"0", 48}, {"1", 49}, {"2", 50}, {"3", 51}, {"4", 52}, {"5", 53}, {"6", 54}, {"7", 55}, {"8", 56},
    {"9", 57}, {"COLON", 58}, {"SEMICOLON", 59}, {"LESS", 60}, {"EQUALS", 61}, {"GREATER", 62}, {"QUESTION", 63},
    {"AT", 64}, {"LEFTBRACKET", 91}, {"BACKSLASH", 92}, {"RIGHTBRACKET", 93}, {"CARET", 94}, {"UNDERSCORE", 95},
    {"BACKQUOTE", 96}, {"a", 97}, {"b", 98}, {"c", 99}, {"d", 100}, {"e", 101}, {"f", 102}, {"g", 103}, {"h", 104},
    {"i", 105}, {"j", 106}, {"k", 107}, {"l", 108}, {"m", 109}, {"n", 110}, {"o", 111}, {"p", 112}, {"q", 113},
    {"r", 114}, {"s", 115}, {"t", 116}, {"u", 117}, {"v", 118}, {"w", 119}, {"x", 120}, {"y", 121}, {"z", 122},
    {"CAPSLOCK", 0x40000039}, {"F1", 0x4000003A}, {"F2", 0x4000003B}, {"F3", 0x4000003C}, {"F4", 0x4000003D},
    {"F5", 0x4000003E}, {"F6", 0x4000003F}, {"F7", 0x40000040}, {"F8", 0x40000041}, {"F9", 0x40000042},
    {"F10", 0x40000043}, {"F11", 0x40000044}, {"F12", 0x40000045}, {"PRINTSCREEN", 0x40000046},
    {"SCROLLLOCK", 0x40000047}, {"PAUSE", 0x40000048}, {"INSERT", 0x40000049}, {"HOME", 0x4000004A},
    {"PAGEUP", 0x4000004B}, {"DELETE", 127}, {"END", 0x4000004D}, {"PAGEDOWN", 0x4000004E}, {"RIGHT", 0x4000004F},
    {"LEFT", 0x40000050}, {"DOWN", 0x40000051}, {"UP", 0x40000052}, {"NUMLOCKCLEAR", 0x40000053},
    {"KP_DIVIDE", 0x40000054}, {"KP_MULTIPLY", 0x40000055}, {"KP_MINUS", 0x40000056}, {"KP_PLUS", 0x40000057},
    {"KP_ENTER", 0x40000058}, {"KP_1", 0x40000059}, {"KP_2", 0x4000005A}, {"KP_3", 0x4000005B}, {"KP_4", 0x4000005C},
    {"KP_5", 0x4000005D}, {"KP_6", 0x4000005E}, {"KP_7", 0x4000005F}, {"KP_8", 0x40000060}, {"KP_9", 0x40000061},
    {"KP_0", 0x40000062}, {"KP_PERIOD", 0x40000063}, {"APPLICATION", 0x40000065}, {"POWER", 0x40000066},
    {"KP_EQUALS", 0x40000067}, {"F13", 0x40000068}, {"F14", 0x40000069}, {"F15", 0x4000006A}, {"F16", 0x4000006B},
    {"F17", 0x4000006C}, {"F18", 0x4000006D}, {"F19", 0x4000006E}, {"F20", 0x4000006F}, {"F21", 0x40000070},
    {"F22", 0x40000071}, {"F23", 0x40000072}, {"F24", 0x40000073}, {"EXECUTE", 0x40000074}, {"HELP", 0x40000075},
    {"MENU", 0x40000076}, {"SELECT", 0x40000077}, {"STOP", 0x40000078}, {"AGAIN", 0x40000079}, {"UNDO", 0x4000007A},
    {"CUT", 0x4000007B}, {"COPY", 0x4000007C}, {"PASTE", 0x4000007D}, {"FIND", 0x4000007E}, {"MUTE", 0x4000007F},
    {"VOLUMEUP", 0x40000080}, {"VOLUMEDOWN", 0x40000081}, {"KP_COMMA", 0x40000085}, {"KP_EQUALSAS400", 0x40000086},
    {"ALTERASE", 0x40000099}, {"SYSREQ", 0x4000009A}, {"CANCEL", 0x4000009B}, {"CLEAR", 0x4000009C},
    {"PRIOR", 0x4000009D}, {"RETURN2", 0x4000009E}, {"SEPARATOR", 0x4000009F}, {"OUT", 0x400000A0},
    {"OPER", 0x400000A1}, {"CLEARAGAIN", 0x400000A2}, {"CRSEL", 0x400000A3}, {"EXSEL", 0x400000A4},
    {"KP_00", 0x400000B0}, {"KP_000", 0x400000B1}, {"THOUSANDSSEPARATOR", 0x400000B2}, {"DECIMALSEPARATOR", 0x400000B3},
    {"CURRENCYUNIT", 0x400000B4}, {"CURRENCYSUBUNIT", 0x400000B5}, {"KP_LEFTPAREN", 0x400000B6},
    {"KP_RIGHTPAREN", 0x400000B7}, {"KP_LEFTBRACE", 0x400000B8}, {"KP_RIGHTBRACE", 0x400000B9}, {"KP_TAB", 0x400000BA},
    {"KP_BACKSPACE", 0x400000BB}, {"KP_A", 0x400000BC}, {"KP_B", 0x400000BD}, {"KP_C", 0x400000BE},
    {"KP_D", 0x400000BF}, {"KP_E", 0x400000C0}, {"KP_F", 0x400000C1}, {"KP_XOR", 0x400000C2}, {"KP_POWER", 0x400000C3},
    {"KP_PERCENT", 0x400000C4}, {"KP_LESS", 0x400000C5}, {"KP_GREATER", 0x400000C6}, {"KP_AMPERSAND", 0x400000C7},
    {"KP_DBLAMPERSAND", 0x400000C8}, {"KP_VERTICALBAR", 0x400000C9}, {"KP_DBLVERTICALBAR", 0x400000CA},
    {"KP_COLON", 0x400000CB}, {"KP_HASH", 0x400000CC}, {"KP_SPACE", 0x400000CD}, {"KP_AT", 0x400000CE},
    {"KP_EXCLAM", 0x400000CF}, {"KP_MEMSTORE", 0x400000D0}, {"KP_MEMRECALL", 0x400000D1}, {"KP_MEMCLEAR", 0x400000D2},
    {"KP_MEMADD", 0x400000D3}, {"KP_MEMSUBTRACT", 0x400000D4}, {"KP_MEMMULTIPLY", 0x400000D5},
    {"KP_MEMDIVIDE", 0x400000D6}, {"KP_PLUSMINUS", 0x400000D7}, {"KP_CLEAR", 0x400000D8}, {"KP_CLEARENTRY", 0x400000D9},
    {"KP_BINARY", 0x400000DA}, {"KP_OCTAL", 0x400000DB}, {"KP_DECIMAL", 0x400000DC}, {"KP_HEXADECIMAL", 0x400000DD},
    {"LCTRL", 0x400000E0}, {"LSHIFT", 0x400000E1}, {"LALT", 0x400000E2}, {"LGUI", 0x400000E3}, {"RCTRL", 0x400000E4},
    {"RSHIFT", 0x400000E5}, {"RALT", 0x400000E6}, {"RGUI", 0x400000E7}, {"MODE", 0x40000101}, {"AUDIONEXT", 0x40000102},
    {"AUDIOPREV", 0x40000103}, {"AUDIOSTOP", 0x40000104}, {"AUDIOPLAY", 0x40000105}, {"AUDIOMUTE", 0x40000106},
    {"MEDIASELECT", 0x40000107}, {"WWW", 0x40000108}, {"MAIL", 0x40000109}, {"CALCULATOR", 0x4000010A},
    {"COMPUTER", 0x4000010B}, {"AC_SEARCH", 0x4000010C}, {"AC_HOME", 0x4000010D}, {"AC_BACK", 0x4000010E},
    {"AC_FORWARD", 0x4000010F}, {"AC_STOP", 0x40000110}, {"AC_REFRESH", 0x40000111}, {"AC_BOOKMARKS", 0x40000112},
    {"BRIGHTNESSDOWN", 0x40000113}, {"BRIGHTNESSUP", 0x40000114}, {"DISPLAYSWITCH", 0x40000115},
    {"KBDILLUMTOGGLE", 0x40000116}, {"KBDILLUMDOWN", 0x40000117}, {"KBDILLUMUP", 0x40000118}, {"EJECT", 0x40000119},
    {"SLEEP", 0x4000011A},
};
// clang-format on

const SNamedValue MODIFIERS[] = {{"NONE", 0},    {"LSHIFT", 1},    {"RSHIFT", 2},        {"LCTRL", 64},  {"RCTRL", 128},
                                 {"LALT", 256},  {"RALT", 512},    {"LGUI", 1024},       {"RGUI", 2048}, {"NUM", 4096},
                                 {"CAPS", 8192}, {"MODE", 0x4000}, {"RESERVED", 0x8000}, {"CTRL", 192},  {"SHIFT", 3},
                                 {"ALT", 768},   {"GUI", 3072}};

} // namespace

void AddKeyDefines(CDefineTable& table)
{
    // Key states take 0, 1 and 2 in the order they are added here.
    table.AddDefine("KEYSTATE_UP", 0);
    table.AddDefine("KEYSTATE_DOWN", 1);
    table.AddDefine("KEYSTATE_BOTH", 2);
    // Each name gets the prefix, so {"A", 4} becomes SDL_SCANCODE_A = 4 and {"RETURN", 40} becomes
    // SDL_SCANCODE_RETURN = 40.
    AddDefines(table, SCAN_CODES, "SDL_SCANCODE_");
    // A fixed bound of 512, well above the highest scan code in the table (AUDIOFASTFORWARD, 286).
    table.AddDefine("SDL_NUM_SCANCODES", 512);
    // A non-printable key is its scan code with bit 30 set: CAPSLOCK is scan code 57 (0x39), so
    // SDLK_CAPSLOCK is 0x40000000 | 0x39 = 0x40000039. DELETE is the exception, taking its
    // character 127 instead.
    AddDefines(table, KEY_CODES, "SDLK_");
    // The combined masks are the OR of their left and right bits: CTRL 192 = 64 | 128, SHIFT 3 = 1
    // | 2, ALT 768 = 256 | 512, GUI 3072 = 1024 | 2048.
    AddDefines(table, MODIFIERS, "KMOD_");
}

} // namespace Tessel3D
