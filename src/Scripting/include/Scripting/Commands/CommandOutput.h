#pragma once
// Where command handlers write their replies, each with a log level.

#include <string_view>

namespace Tessel3D
{

class ICommandOutput
{
public:
    virtual void Write(int level, std::string_view text) = 0;

protected:
    ~ICommandOutput() = default;
};

// The default: replies go to the server log.
class CLogCommandOutput final : public ICommandOutput
{
public:
    void Write(int level, std::string_view text) override;
};

} // namespace Tessel3D
