// The settings scripts may change while the server runs.

#include "Config/Configuration.h"
#include "Config/Passwords.h"
#include "Config/SettingLimits.h"

using namespace Tessel3D;

void CConfiguration::SetServerName(std::string_view name)
{
    // Cut to MAX_SETTING_TEXT (64) UTF-16 code units, the length of the fixed text fields; the
    // game mode below is cut the same way.
    m_Settings.serverName = TruncateUtf16(name, MAX_SETTING_TEXT);
}

void CConfiguration::SetGameMode(std::string_view gameMode)
{
    m_Settings.gameMode = TruncateUtf16(gameMode, MAX_SETTING_TEXT);
}

bool CConfiguration::SetServerPassword(std::string_view password)
{
    // An empty password clears the record; on false the old record stays in place.
    return SetPasswordRecord(m_Settings.passwordRecord, password);
}
