/*
 * Turns the HTTP client's data and completion reports into calls of the request's two script
 * functions, each with a fresh argument array.
 */
#include "Network/HttpRequestScript.h"

#include "Engine/Arguments.h"

using namespace Tessel3D;

size_t CHTTPRequestScript::OnData(const uint8_t* pBytes, size_t size)
{
    auto pArguments = MakeRef<CArgumentArray>();
    pArguments->AppendBytes(pBytes, size);
    CReturnValue result;
    m_pDataCallback->Call(pArguments.Get(), &result);
    const CArgument* pConsumed = result.GetResult();
    uint64_t consumed = 0;
    // The returned count is used instead of size only when ToNumber also succeeds.
    if (pConsumed && pConsumed->IsNumber() && pConsumed->ToNumber(consumed))
        return static_cast<size_t>(consumed);
    return size;
}

void CHTTPRequestScript::OnComplete(int32_t result, int32_t status)
{
    auto pArguments = MakeRef<CArgumentArray>();
    pArguments->AppendInteger(result);
    pArguments->AppendInteger(status);
    m_pCompletionCallback->Call(pArguments.Get(), nullptr);
}
