/*
 * Builds the fixture on the shared host with a Squirrel engine, keeping a raw pointer to it before
 * AddEngine takes ownership. It also adds log paging and descriptions of Squirrel references.
 */
#include "SqFixture.h"

#include "Engine/Text.h"
#include "SqArgumentRef.h"

using namespace Tessel3D;

SqFixture::SqFixture() : ScriptEngineFixture("test.nut")
{
    auto pSquirrel = std::make_unique<CSqScripting>(&m_Host);
    m_pSquirrel = pSquirrel.get();
    AddEngine(std::move(pSquirrel));
}

std::vector<std::string> SqFixture::TakeLog()
{
    std::vector<std::string> lines(m_Log.Lines().begin() + std::ptrdiff_t(m_LogRead), m_Log.Lines().end());
    // The read mark moves to the end, so the next TakeLog returns only newer lines.
    m_LogRead = m_Log.Lines().size();
    return lines;
}

std::string DescribeSq(const CArgument* pValue)
{
    if (!pValue || pValue->GetType() != ARGUMENT_SQREF)
        return Describe(pValue);
    return "sqref " + Utf16ToUtf8(Squirrel::Api::TypeName(static_cast<const CArgumentSqRef*>(pValue)->GetValue()));
}
