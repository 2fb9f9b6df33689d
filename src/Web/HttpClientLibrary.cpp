/*
 * Initialises libcurl's global state for this object's lifetime, and releases it on destruction
 * only if initialisation succeeded.
 */
#include "Web/HttpClientLibrary.h"

#include "Engine/Log.h"

#include <curl/curl.h>

CHTTPClientLibrary::CHTTPClientLibrary() : m_bInitialised(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK)
{
    if (!m_bInitialised)
        Tessel3D::LogError("Failed to initialise the HTTP client library!");
}

CHTTPClientLibrary::~CHTTPClientLibrary()
{
    if (m_bInitialised)
        curl_global_cleanup();
}
