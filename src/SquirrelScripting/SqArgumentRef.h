#pragma once
// A dynamic value that refers to a Squirrel value with no dynamic form (a table,
// a native closure, a thread) so it can travel through native code and come back
// unchanged. Released after the machine closed, it does nothing.

#include "Engine/Arguments.h"
#include "SquirrelRuntime/SqApi.h"

namespace Tessel3D
{

class CArgumentSqRef final : public CArgument
{
public:
    explicit CArgumentSqRef(Squirrel::Api::CHandle value) : CArgument(ARGUMENT_SQREF), m_Value(std::move(value)) {}

    // A copy takes a reference of its own.
    TRef<CArgument> Clone() const override { return MakeCopy<CArgumentSqRef>(m_Value); }

    const Squirrel::Api::CHandle& GetValue() const { return m_Value; }

private:
    Squirrel::Api::CHandle m_Value;
};

} // namespace Tessel3D
