#pragma once
// The engine fixture with the Squirrel engine; test scripts load as "test.nut".

#include "SqScriptEnvironment.h"
#include "SqScripting.h"
#include "TestSupport/ScriptEngineFixture.h"

class SqFixture : public ScriptEngineFixture
{
protected:
    SqFixture();

    // The first environment as the engine's own class.
    Tessel3D::CSqScriptEnvironment* SqEnvironment()
    {
        return static_cast<Tessel3D::CSqScriptEnvironment*>(Environment());
    }
    // The lines logged since the last call.
    std::vector<std::string> TakeLog();

    Tessel3D::CSqScripting* m_pSquirrel = nullptr;

private:
    size_t m_LogRead = 0;
};

// Describe, with references to Squirrel values as "sqref <type>".
std::string DescribeSq(const Tessel3D::CArgument* pValue);
