#pragma once
// A request of the scripts' HTTP client whose data and completion go to two script
// functions. It holds both until it is deleted, so they stay callable even when
// the script that made the request has let go of them.

#include "Engine/Function.h"
#include "Engine/TesselReference.h"
#include "Web/HttpClient.h"

class CHTTPRequestScript final : public CHTTPRequest
{
public:
    CHTTPRequestScript(Tessel3D::CFunction* pDataCallback, Tessel3D::CFunction* pCompletionCallback)
        : m_pDataCallback(pDataCallback), m_pCompletionCallback(pCompletionCallback)
    {
    }

    // Calls the data callback with the block as one bytes value. A number it
    // returns is the count consumed; anything else (or a failed call) consumes the
    // whole block.
    size_t OnData(const uint8_t* pBytes, size_t size) override;
    // Calls the completion callback with the result code and the status; what it
    // returns is ignored.
    void OnComplete(int32_t result, int32_t status) override;

private:
    Tessel3D::TRef<Tessel3D::CFunction> m_pDataCallback;
    Tessel3D::TRef<Tessel3D::CFunction> m_pCompletionCallback;
};
