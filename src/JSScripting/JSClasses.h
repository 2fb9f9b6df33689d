#pragma once
// Reflected classes in JavaScript. Each class has an engine class record (the
// JSClass its wrappers are made of), a sealed prototype carrying the methods and
// accessors, and one shared constructor native. Wrappers keep their
// CJSReferenceable in reserved slot 0.

#include "Engine/Reflection.h"

#include <jsapi.h>

#include <memory>
#include <string>

namespace Tessel3D
{

class CJSReferenceable;
class CJSScripting;
class CJSScriptingClass;

// The engine class of one reflected class. It lives as long as an object of the
// class may still be finalised, which can be after the reflected class is gone.
struct SJSClassRecord
{
    explicit SJSClassRecord(std::string_view name);

    // The record of an object made of one of these classes, or null.
    static SJSClassRecord* Of(JSObject* pObject);

    JSClass m_Class; // first: an object's class pointer leads back to the record
    std::string m_Name;
    // The class data while the reflected class lives.
    CJSScriptingClass* m_pOwner = nullptr;
    // Objects of the class not finalised yet, the prototype included.
    size_t m_LiveObjects = 0;
};

class CJSScriptingClass
{
public:
    // pType is null for the root class "Referenceable".
    CJSScriptingClass(CJSScripting* pEngine, ReflectedClass* pType, std::string_view name);
    CJSScriptingClass(const CJSScriptingClass&) = delete;
    CJSScriptingClass& operator=(const CJSScriptingClass&) = delete;
    // Unroots the prototype and hands the class record to the engine, which frees
    // it once no object of the class is left.
    ~CJSScriptingClass();

    // Creates the class in the class realm under the parent's prototype (none
    // for the root class) and defines the members on the sealed prototype.
    bool Initialise(JSContext* cx, const CJSScriptingClass* pParent);
    // The engine is going away: the record goes to its list now.
    void Detach();

    ReflectedClass* GetType() const { return m_pType; }
    const std::string& GetName() const { return m_pRecord->m_Name; }
    JSObject* GetPrototype() const;
    // A new object of the class with the given prototype, or null.
    JSObject* NewObject(JSContext* cx, JS::HandleObject prototype) const;
    // Whether the value's prototype chain holds this class's prototype; false with
    // an exception pending when walking the chain failed.
    bool HasInstance(JSContext* cx, JS::HandleValue value, bool& bInstance) const;

    // The class data of the reflected class for the engine, or null.
    static CJSScriptingClass* Of(const CJSScripting& engine, const ReflectedClass* pType);

private:
    bool DefineMembers(JSContext* cx, JS::HandleObject prototype);

    CJSScripting* m_pScripting;
    ReflectedClass* m_pType;
    std::unique_ptr<SJSClassRecord> m_pRecord;
    // The prototype's link, owned by the prototype (its finaliser deletes it).
    CJSReferenceable* m_pPrototype = nullptr;
};

// The shared constructor of every reflected class.
bool ConstructInstance(JSContext* cx, unsigned argc, JS::Value* vp);

// Methods, getters and setters with and without `this` (JSNativeCall.cpp).
// target[name] = a function calling the ScriptFunction; with a class, `this` must
// be an instance of it.
bool DefineNativeFunction(JSContext* cx, JS::HandleObject target, const ScriptFunction& function,
                          const CJSScriptingClass* pThisClass);
// target[name] = an accessor calling the property's getter and setter.
bool DefineNativeProperty(JSContext* cx, JS::HandleObject target, const ReflectedProperty& property,
                          const CJSScriptingClass* pThisClass, std::string_view name);
// A function (no name, length 0) calling the CFunction through the call thunk.
JSObject* NewHeldFunction(JSContext* cx, CFunction* pFunction);

} // namespace Tessel3D
