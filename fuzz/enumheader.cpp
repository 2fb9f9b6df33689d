// Lexes arbitrary bytes to the end and parses them as an enum header, then lexes
// them as Squirrel source. Parse errors are expected; crashes, hangs and sanitizer
// reports are not.

#include "Engine/Defines.h"
#include "Engine/Lexer.h"
#include "Engine/Stream.h"

#include <cstdlib>
#include <cstring>
#include <string>

using namespace Tessel3D;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    CLexer lexer(std::string_view(reinterpret_cast<const char*>(pData), size));
    for (int32_t token; (token = lexer.Lex()) != TK_EOF && token != TK_ERROR;)
        if (GetTokenName(token).empty() || lexer.GetLine() < 1)
            std::abort();

    CMemoryStream stream(pData, size);
    CDefineTable table;
    ParseEnumHeader(&stream, "Fuzz.h", table);

    // The bytes as UTF-16 units, so lone surrogates reach the Squirrel dialect too.
    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), pData, units.size() * sizeof(char16_t));
    CLexer squirrel(std::move(units), ELexerDialect::Squirrel);
    for (int32_t token; (token = squirrel.Lex()) != TK_EOF && token != TK_ERROR;)
        if (GetTokenName(token).empty() || squirrel.GetTokenLine() < 1 || squirrel.GetTokenColumn() < 1)
            std::abort();
    return 0;
}
