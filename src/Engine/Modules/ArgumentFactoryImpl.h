/*
 * Declares the value factory that CModuleInterfaceImpl::Create hands to modules. A factory starts
 * with a count of one through TWrapper and deletes itself on its last Release. QueryInterface
 * answers only IID_IArgumentFactory. Every Create method reports through the module's status codes
 * and writes its result only through Make.
 */
#pragma once
// Makes dynamic values for native modules (IArgumentFactory); each value comes
// with one reference held by its IArgument.

#include "Modules/ModuleWrapper.h"

#include "Engine/Arguments.h"

namespace Tessel3D::Modules
{

using Interfaces::IArgument;

class CArgumentFactoryImpl final : public TWrapper<Interfaces::IArgumentFactory>
{
public:
    int32_t QueryInterface(const GUID* pIid, void** ppOut) override
    {
        return QueryOwnInterface(pIid, ppOut, Interfaces::IID_IArgumentFactory);
    }
    // Null and undefined are separate kinds, built from the same base CArgument with different
    // type tags.
    int32_t CreateNull(IArgument** ppValue) override { return Make(ppValue, MakeRef<CArgument>(ARGUMENT_NIL)); }
    int32_t CreateBoolean(IArgument** ppValue, bool value) override;
    int32_t CreateString(IArgument** ppValue, const char* text, size_t length) override;
    int32_t CreateString(IArgument** ppValue, const char* text) override;
    int32_t CreateObject(IArgument** ppValue, Interfaces::IBaseObject* pObject) override;
    int32_t CreateVector2D(IArgument** ppValue, float x, float y) override;
    int32_t CreateVector3D(IArgument** ppValue, float x, float y, float z) override;
    int32_t CreateVector4D(IArgument** ppValue, float, float, float, float) override;
    int32_t CreateMatrix4x4(IArgument** ppValue, const float* pMatrix) override;
    int32_t CreateInt32(IArgument** ppValue, int32_t value) override;
    int32_t CreateUInt32(IArgument** ppValue, uint32_t value) override;
    int32_t CreateInt64(IArgument** ppValue, int64_t value) override;
    int32_t CreateUInt64(IArgument** ppValue, uint64_t value) override;
    int32_t CreateFloat(IArgument** ppValue, float value) override;
    int32_t CreateDouble(IArgument** ppValue, double value) override;
    // The array and dictionary start empty. The module fills them through the returned IArgument.
    int32_t CreateArray(IArgument** ppValue) override { return Make(ppValue, MakeRef<CArgumentArray>()); }
    int32_t CreateDictionary(IArgument** ppValue) override { return Make(ppValue, MakeRef<CArgumentMap>()); }
    int32_t CreateUndefined(IArgument** ppValue) override
    {
        return Make(ppValue, MakeRef<CArgument>(ARGUMENT_UNDEFINED));
    }
    int32_t CreateFunction(IArgument** ppValue, Interfaces::IModuleInterface* pModule,
                           Interfaces::NativeFunctionCallback callback, void* pUserData) override;

private:
    // Hands the value's wrapper to the out pointer.
    static int32_t Make(IArgument** ppValue, TRef<CArgument> pValue);
};

} // namespace Tessel3D::Modules
