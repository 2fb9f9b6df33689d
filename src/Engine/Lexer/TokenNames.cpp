/*
 * Turns a lexer token code into readable text for messages. Keyword and multi-character tokens are
 * looked up in a name table, and end of input has its own phrase. Any other code is taken as a
 * single Unicode character: control characters are written as a hex escape, and codes outside the
 * Unicode range give "error".
 */
#include "Engine/Lexer.h"
#include "Engine/Text.h"

#include <iterator>

namespace Tessel3D
{

namespace
{

// Indexed by token - TK_IDENTIFIER.
const char* const TOKEN_NAMES[] = {
    "identifier",    "string",     "integer",    "float",          "base",          "delete",       "TK_EQ",
    "TK_NE",         "TK_LE",      "TK_GE",      "TK_SWITCH",      "TK_ARROW",      "TK_AND",       "TK_OR",
    "TK_IF",         "TK_ELSE",    "TK_WHILE",   "TK_BREAK",       "TK_FOR",        "TK_DO",        "TK_NULL",
    "TK_FOREACH",    "TK_IN",      "TK_NEWSLOT", "TK_MODULO",      "let",           "TK_CLONE",     "TK_FUNCTION",
    "TK_RETURN",     "TK_TYPEOF",  "TK_UMINUS",  "TK_PLUSEQ",      "TK_MINUSEQ",    "TK_CONTINUE",  "yield",
    "TK_TRY",        "TK_CATCH",   "TK_THROW",   "TK_SHIFTL",      "TK_SHIFTR",     "TK_RESUME",    "TK_DOUBLE_COLON",
    "TK_CASE",       "TK_DEFAULT", "TK_THIS",    "TK_PLUSPLUS",    "TK_MINUSMINUS", "TK_3WAYSCMP",  "TK_USHIFTR",
    "TK_CLASS",      "TK_EXTENDS", "",           "TK_CONSTRUCTOR", "TK_INSTANCEOF", "TK_VARPARAMS", "TK___LINE__",
    "TK___FILE__",   "TK_TRUE",    "TK_FALSE",   "TK_MULEQ",       "TK_DIVEQ",      "TK_MODEQ",     "TK_ATTR_OPEN",
    "TK_ATTR_CLOSE", "TK_STATIC",  "TK_ENUM",    "TK_CONST",       "TK_RAWCALL",    "end",          "local",
};
// Keeps the table in step with the token range: adding a token between TK_IDENTIFIER and TK_LOCAL
// without a name fails to compile.
static_assert(std::size(TOKEN_NAMES) == TK_LOCAL - TK_IDENTIFIER + 1);

// The highest Unicode code point. Larger codes cannot be encoded as UTF-8.
constexpr int32_t LAST_CODE_POINT = 0x10FFFF;

} // namespace

std::string GetTokenName(int32_t token)
{
    // The table is indexed by offset, so TK_IDENTIFIER + 1 gives "string".
    if (token >= TK_IDENTIFIER && token <= TK_LOCAL)
        return TOKEN_NAMES[token - TK_IDENTIFIER];
    // Checked before the range test, so TK_EOF gets its phrase even if it lies outside
    // 0..0x10FFFF.
    if (token == TK_EOF)
        return "end of file";
    if (token < 0 || token > LAST_CODE_POINT)
        return "error";
    // Control characters would disturb the log and the console.
    if (token < 0x20 || token == 0x7F)
        return FormatString("\\x%02X", static_cast<unsigned>(token));
    std::string text;
    // Any other code is one character encoded as UTF-8: '+' gives "+", and U+00E9 gives two bytes.
    AppendUtf8(text, static_cast<char32_t>(token));
    return text;
}

} // namespace Tessel3D
