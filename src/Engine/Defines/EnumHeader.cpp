#include "Engine/Defines.h"
#include "Engine/Lexer.h"
#include "Engine/Log.h"
#include "Engine/TextStream.h"

#include <unordered_map>

namespace Tessel3D
{

namespace
{

// Words an underlying type may be written with, and their sizes in bytes; a size
// of 0 marks a modifier that must be followed by another word.
const std::unordered_map<std::string_view, int> TYPE_SIZES = {
    {"signed", 0},  {"unsigned", 0}, {"char", 1},     {"int8_t", 1},   {"uint8_t", 1}, {"Sint8", 1},
    {"Uint8", 1},   {"short", 2},    {"int16_t", 2},  {"uint16_t", 2}, {"Sint16", 2},  {"Uint16", 2},
    {"int", 4},     {"int32_t", 4},  {"uint32_t", 4}, {"Sint32", 4},   {"Uint32", 4},  {"long", 4},
    {"int64_t", 8}, {"uint64_t", 8}, {"Sint64", 8},   {"Uint64", 8},
};

// Reads enum declarations and nothing else. Every parse step starts at its first
// token and leaves the lexer on the token after it; the first error ends the parse.
class CEnumHeaderParser
{
public:
    CEnumHeaderParser(std::string_view text, CDefineTable& table) : m_Lexer(text), m_Table(table) {}

    // True when the whole text was read; otherwise GetError() says why.
    bool Parse()
    {
        if (!Next())
            return false;
        while (Token() != TK_EOF)
        {
            if (Token() != TK_ENUM)
                return Unexpected();
            if (!Next() || !ParseEnum())
                return false;
        }
        return true;
    }

    const std::string& GetError() const { return m_Error; }
    int GetLine() const { return m_Lexer.GetLine(); }

private:
    int32_t Token() const { return m_Lexer.GetToken(); }

    // After "enum": the name, an optional underlying type, then a forward
    // declaration's ";" or the enumerators in braces and ";".
    bool ParseEnum()
    {
        if (!Expect(TK_IDENTIFIER))
            return false;
        if (Token() == ':')
        {
            if (!Next() || !ParseUnderlyingType())
                return false;
        }
        else if (Token() == ';')
            return Next();
        return Expect('{') && ParseEnumerators() && Expect(';');
    }

    // Words of the type table up to the first one with a size ("unsigned int").
    bool ParseUnderlyingType()
    {
        for (;;)
        {
            if (Token() != TK_IDENTIFIER)
                return ExpectedError(TK_IDENTIFIER);
            auto type = TYPE_SIZES.find(m_Lexer.GetText());
            if (type == TYPE_SIZES.end())
                return Unexpected();
            if (!Next())
                return false;
            if (type->second != 0)
                return true;
        }
    }

    // After "{": enumerators separated by "," (one before "}" is allowed), then "}".
    bool ParseEnumerators()
    {
        uint32_t counter = 0;
        while (Token() != '}')
        {
            if (Token() != TK_IDENTIFIER)
                return ExpectedError(TK_IDENTIFIER);
            std::string name = m_Lexer.GetText();
            if (!Next())
                return false;
            if (Token() == '=' && (!Next() || !ParseValue(counter)))
                return false;
            m_Table.AddDefine(name, static_cast<int32_t>(counter));
            m_Enumerators[std::move(name)] = counter++;
            if (Token() == ',')
            {
                if (!Next())
                    return false;
            }
            else if (Token() != '}')
                return ExpectedError('}');
        }
        return Next();
    }

    // After "=": an integer or an enumerator defined earlier in this header.
    bool ParseValue(uint32_t& counter)
    {
        if (Token() == TK_INTEGER)
            counter = m_Lexer.GetInteger();
        else if (Token() != TK_IDENTIFIER)
            return Unexpected();
        else if (auto known = m_Enumerators.find(m_Lexer.GetText()); known != m_Enumerators.end())
            counter = known->second;
        else
            return Unexpected();
        return Next();
    }

    bool Next()
    {
        if (m_Lexer.Lex() == TK_ERROR)
            return Fail(m_Lexer.GetError());
        return true;
    }

    // Consumes the expected token.
    bool Expect(int32_t token) { return Token() == token ? Next() : ExpectedError(token); }

    bool ExpectedError(int32_t expected)
    {
        return Fail("got '" + GetTokenName(Token()) + "' expected '" + GetTokenName(expected) + "'");
    }

    bool Unexpected()
    {
        if (Token() == TK_IDENTIFIER)
            return Fail("unexpected identifier '" + m_Lexer.GetText() + "'");
        return Fail("unexpected '" + GetTokenName(Token()) + "'");
    }

    bool Fail(std::string message)
    {
        m_Error = std::move(message);
        return false;
    }

    CLexer m_Lexer;
    CDefineTable& m_Table;
    // Enumerators of this header so far, for values written as an earlier name.
    std::unordered_map<std::string, uint32_t> m_Enumerators;
    std::string m_Error;
};

} // namespace

bool ParseEnumHeader(Stream* pStream, std::string_view fileName, CDefineTable& table)
{
    std::string name(fileName);
    std::optional<std::string> text = CTextReader(pStream).LoadText();
    if (!text)
    {
        LogError("%s(%d): %s", name.c_str(), 1, "unsupported text encoding");
        return false;
    }
    CEnumHeaderParser parser(*text, table);
    if (parser.Parse())
        return true;
    LogError("%s(%d): %s", name.c_str(), parser.GetLine(), parser.GetError().c_str());
    return false;
}

} // namespace Tessel3D
