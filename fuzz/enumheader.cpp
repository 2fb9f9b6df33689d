// Lexes arbitrary bytes to the end and parses them as an enum header. Parse
// errors are expected; crashes, hangs and sanitizer reports are not.

#include "Engine/Defines.h"
#include "Engine/Lexer.h"
#include "Engine/Stream.h"

#include <cstdlib>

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
    return 0;
}
