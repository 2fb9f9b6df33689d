#include "Engine/Lexer.h"

#include "Engine/Digits.h"
#include "Engine/Text.h"

#include <unordered_map>

namespace Tessel3D
{

namespace
{

const std::unordered_map<std::string_view, int32_t> KEYWORDS = {
    {"while", TK_WHILE},
    {"do", TK_DO},
    {"if", TK_IF},
    {"else", TK_ELSE},
    {"break", TK_BREAK},
    {"continue", TK_CONTINUE},
    {"return", TK_RETURN},
    {"null", TK_NULL},
    {"function", TK_FUNCTION},
    {"let", TK_LET},
    {"for", TK_FOR},
    {"foreach", TK_FOREACH},
    {"in", TK_IN},
    {"typeof", TK_TYPEOF},
    {"base", TK_BASE},
    {"delete", TK_DELETE},
    {"try", TK_TRY},
    {"catch", TK_CATCH},
    {"throw", TK_THROW},
    {"clone", TK_CLONE},
    {"yield", TK_YIELD},
    {"resume", TK_RESUME},
    {"switch", TK_SWITCH},
    {"case", TK_CASE},
    {"default", TK_DEFAULT},
    {"this", TK_THIS},
    {"class", TK_CLASS},
    {"extends", TK_EXTENDS},
    {"constructor", TK_CONSTRUCTOR},
    {"instanceof", TK_INSTANCEOF},
    {"true", TK_TRUE},
    {"false", TK_FALSE},
    {"static", TK_STATIC},
    {"enum", TK_ENUM},
    {"const", TK_CONST},
    {"__LINE__", TK___LINE__},
    {"__FILE__", TK___FILE__},
    {"rawcall", TK_RAWCALL},
    {"end", TK_END},
};

struct SOperator
{
    std::u16string_view m_Text;
    int32_t m_Token;
};

// Longest first, so that the first match is the longest one.
const SOperator OPERATORS[] = {
    {u"<=>", TK_3WAYSCMP},    {u">>>", TK_USHIFTR},  {u"...", TK_VARPARAMS}, {u"==", TK_EQ},     {u"!=", TK_NE},
    {u"<=", TK_LE},           {u">=", TK_GE},        {u"->", TK_ARROW},      {u"&&", TK_AND},    {u"||", TK_OR},
    {u"<-", TK_NEWSLOT},      {u"+=", TK_PLUSEQ},    {u"-=", TK_MINUSEQ},    {u"<<", TK_SHIFTL}, {u">>", TK_SHIFTR},
    {u"::", TK_DOUBLE_COLON}, {u"++", TK_PLUSPLUS},  {u"--", TK_MINUSMINUS}, {u"*=", TK_MULEQ},  {u"/=", TK_DIVEQ},
    {u"%=", TK_MODEQ},        {u"</", TK_ATTR_OPEN}, {u"/>", TK_ATTR_CLOSE},
};

// Escapes in string and character literals that stand for one character.
constexpr std::pair<char16_t, char16_t> SIMPLE_ESCAPES[] = {
    {u't', u'\t'}, {u'a', u'\a'}, {u'b', u'\b'},  {u'n', u'\n'}, {u'r', u'\r'},  {u'v', u'\v'},
    {u'f', u'\f'}, {u'0', u'\0'}, {u'\\', u'\\'}, {u'"', u'"'},  {u'\'', u'\''},
};

constexpr size_t MAX_HEX_DIGITS = 8;

bool IsDigit(int32_t c)
{
    return c >= '0' && c <= '9';
}

bool IsIdentifierStart(int32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsIdentifierPart(int32_t c)
{
    return IsIdentifierStart(c) || IsDigit(c);
}

} // namespace

CLexer::CLexer(std::string_view text) : m_Text(Utf8ToUtf16(text)) {}

int32_t CLexer::Peek(size_t offset) const
{
    return m_Position + offset < m_Text.size() ? m_Text[m_Position + offset] : -1;
}

int32_t CLexer::Accept(int32_t token, size_t length)
{
    m_TokenText = Utf16ToUtf8(std::u16string_view(m_Text).substr(m_Position, length));
    m_Position += length;
    return m_Token = token;
}

int32_t CLexer::Fail(const char* message)
{
    m_Error = message;
    return m_Token = TK_ERROR;
}

int32_t CLexer::Lex()
{
    if (m_Token == TK_ERROR)
        return TK_ERROR;
    m_TokenText.clear();
    for (;;)
    {
        int32_t c = Peek();
        switch (c)
        {
        case -1:
            return m_Token = TK_EOF;
        case '\n':
            ++m_Line;
            [[fallthrough]];
        case ' ':
        case '\t':
        case '\r':
            ++m_Position;
            continue;
        case '#':
            SkipLine();
            continue;
        case '/':
            if (Peek(1) == '/')
            {
                SkipLine();
                continue;
            }
            if (Peek(1) == '*')
            {
                if (!SkipBlockComment())
                    return Fail("missing \"*/\" in comment");
                continue;
            }
            return LexOperatorOrCharacter();
        case '"':
        case '\'':
            return LexString(static_cast<char16_t>(c));
        default:
            if (IsDigit(c))
                return LexNumber();
            if (IsIdentifierStart(c))
                return LexIdentifier();
            return LexOperatorOrCharacter();
        }
    }
}

void CLexer::SkipLine()
{
    while (Peek() != -1 && Peek() != '\n')
        ++m_Position;
}

bool CLexer::SkipBlockComment()
{
    m_Position += 2;
    for (;;)
    {
        int32_t c = Peek();
        if (c == -1)
            return false;
        if (c == '*' && Peek(1) == '/')
        {
            m_Position += 2;
            return true;
        }
        if (c == '\n')
            ++m_Line;
        ++m_Position;
    }
}

int32_t CLexer::LexIdentifier()
{
    size_t length = 1;
    while (IsIdentifierPart(Peek(length)))
        ++length;
    if (length > MAX_IDENTIFIER_LENGTH)
        return Fail("identifier too long");
    Accept(TK_IDENTIFIER, length);
    if (auto keyword = KEYWORDS.find(m_TokenText); keyword != KEYWORDS.end())
        m_Token = keyword->second;
    return m_Token;
}

int32_t CLexer::LexNumber()
{
    if (Peek() == '0' && (Peek(1) == 'x' || Peek(1) == 'X'))
        return LexHexNumber();
    if (Peek() == '0' && IsDigit(Peek(1)))
        return LexOctalNumber();

    // Decimal digits, with at most one "." before an optional exponent.
    bool bFloat = false;
    bool bExponent = false;
    uint32_t value = 0;
    size_t length = 0;
    for (;; ++length)
    {
        int32_t c = Peek(length);
        if (IsDigit(c))
        {
            value = value * 10 + static_cast<uint32_t>(c - '0');
            continue;
        }
        if (c == '.')
        {
            if (bFloat)
                return Fail("invalid numeric format");
            bFloat = true;
            continue;
        }
        if ((c == 'e' || c == 'E') && !bExponent)
        {
            bFloat = bExponent = true;
            if (Peek(length + 1) == '+' || Peek(length + 1) == '-')
                ++length;
            if (!IsDigit(Peek(length + 1)))
                return Fail("exponent expected");
            continue;
        }
        break;
    }
    Accept(bFloat ? TK_FLOAT : TK_INTEGER, length);
    m_Integer = value;
    m_Float = bFloat ? ParseDouble(m_TokenText) : value;
    return m_Token;
}

int32_t CLexer::LexHexNumber()
{
    uint32_t value = 0;
    size_t digits = 0;
    for (int digit; (digit = HexDigitValue(Peek(2 + digits))) >= 0; ++digits)
        value = value << 4 | static_cast<uint32_t>(digit);
    if (digits == 0)
        return Fail("invalid numeric format");
    if (digits > MAX_HEX_DIGITS)
        return Fail("too many digits for an Hex number");
    Accept(TK_INTEGER, 2 + digits);
    m_Integer = value;
    return m_Token;
}

int32_t CLexer::LexOctalNumber()
{
    uint32_t value = 0;
    size_t length = 1; // the leading "0"
    for (int32_t c; IsDigit(c = Peek(length)); ++length)
    {
        if (c > '7')
            return Fail("invalid octal number");
        value = value << 3 | static_cast<uint32_t>(c - '0');
    }
    Accept(TK_INTEGER, length);
    m_Integer = value;
    return m_Token;
}

int32_t CLexer::LexString(char16_t delimiter)
{
    std::u16string value;
    ++m_Position;
    for (;;)
    {
        int32_t c = Peek();
        if (c == -1 || c == '\n')
            return Fail("error parsing the string");
        ++m_Position;
        if (c == delimiter)
            break;
        if (c != '\\')
            value += static_cast<char16_t>(c);
        else if (!ReadEscape(value))
            return Fail("error parsing the string");
    }
    m_TokenText = Utf16ToUtf8(value);
    if (delimiter == '"')
        return m_Token = TK_STRING_LITERAL;

    // A character literal is one character, surrogate pairs included.
    if (value.size() == 1)
        m_Integer = value[0];
    else if (value.size() == 2 && IsHighSurrogate(value[0]) && IsLowSurrogate(value[1]))
        m_Integer = CombineSurrogates(value[0], value[1]);
    else
        return Fail("error parsing the string");
    m_Float = m_Integer;
    return m_Token = TK_INTEGER;
}

bool CLexer::ReadEscape(std::u16string& value)
{
    int32_t c = Peek();
    ++m_Position;
    if (c == 'x')
    {
        // One to four hexadecimal digits: one UTF-16 code unit.
        uint32_t unit = 0;
        size_t digits = 0;
        for (int digit; digits < 4 && (digit = HexDigitValue(Peek())) >= 0; ++digits, ++m_Position)
            unit = unit << 4 | static_cast<uint32_t>(digit);
        value += static_cast<char16_t>(unit);
        return digits > 0;
    }
    for (const auto& [letter, character] : SIMPLE_ESCAPES)
        if (c == letter)
        {
            value += character;
            return true;
        }
    return false;
}

int32_t CLexer::LexOperatorOrCharacter()
{
    std::u16string_view rest = std::u16string_view(m_Text).substr(m_Position);
    for (const SOperator& op : OPERATORS)
        if (rest.starts_with(op.m_Text))
            return Accept(op.m_Token, op.m_Text.size());

    int32_t c = Peek();
    if (IsHighSurrogate(c) && IsLowSurrogate(Peek(1)))
        return Accept(CombineSurrogates(c, Peek(1)), 2);
    return Accept(c, 1);
}

} // namespace Tessel3D
