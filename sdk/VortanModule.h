/*
 * VortanModule.h: the binary interface between the Vortan server and a native
 * module. A module is a shared library that exports
 *
 *   void* RegisterModule(IReflectedNamespace* moduleNamespace, IModuleInterface* module);
 *   void  UnregisterModule(void* context);              (optional)
 *   const char* const MODULE_NAME = "name";             (optional)
 *
 * and adds namespaces, functions, properties, classes and defines to the model
 * every script language sees. The server calls RegisterModule once at start-up
 * and UnregisterModule with its result at shutdown, once every resource has
 * stopped. Destruction handlers may still run after UnregisterModule, while the
 * server releases what scripts held; the library stays loaded until then.
 *
 * Every interface is an object whose first word points at a table of functions;
 * each slot takes the object as its first argument. From C, call through the
 * table: p->lpVtbl->GetType(p). From C++, the same tables are abstract classes
 * in namespace Interfaces: p->GetType(). Both views describe the same slots in
 * the same order, so slot numbers in the comments hold for both.
 *
 * Rules that hold for every slot:
 * - Strings are NUL-terminated UTF-8 unless a length is passed as well. Strings
 *   the server returns stay owned by the server and valid as long as the
 *   object that returned them.
 * - Status codes are the VORTAN_* values below.
 * - Objects handed out carry a reference; give it back with Release. The
 *   INativeState given to a callback is valid only during that call.
 * - Everything is called on the server's main thread; nothing is thread-safe.
 */
#ifndef VORTAN_MODULE_H
#define VORTAN_MODULE_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

/* The interface version this header describes. IModuleInterface::GetVersion (slot 3) writes the
   server's pair, so a module can compare it with these two values before it relies on the slot
   tables below. */
#define VORTAN_MODULE_VERSION_MAJOR 1
#define VORTAN_MODULE_VERSION_MINOR 1

/* Status codes of the interface slots. */
#define VORTAN_OK 0
/* This code is positive while every failure code is negative. A test like result < 0 therefore
   treats a "no" from IsA as success, and only result == VORTAN_OK tells yes from no. */
#define VORTAN_FALSE 1               /* negative answer of a yes/no query (IsA) */
/* All failure codes from here to VORTAN_WRONG_STATE are negative, so result < 0 catches every one
   of them. Read GetError for the text only after a call returned one of these codes. */
#define VORTAN_FAILED (-1)           /* failure; the module error text says why */
#define VORTAN_NOT_SUPPORTED (-2)    /* not supported, or already set */
#define VORTAN_REFUSED (-3)          /* registration refused */
#define VORTAN_OUT_OF_RANGE (-4)     /* index or level out of range */
#define VORTAN_NOT_FOUND (-5)        /* not found, or interface not offered */
#define VORTAN_NULL_ARGUMENT (-6)    /* a required pointer argument was null */
/* This one code covers several unrelated causes. The number alone can't tell a second Return* call
   from a missing stream or a failed allocation. */
#define VORTAN_WRONG_STATE (-7)      /* result already set, no function or stream, allocation failed */

/* Value types reported by IArgument::GetType. */
#define VORTAN_ARGUMENT_NIL 0
/* These are the numbers IArgument::GetType returns. They are not contiguous: 3, 10, 13, 14 and 20
   are unused here. A table indexed by type therefore needs 22 entries, or use a switch instead. No
   code in this list stands for a four-component vector. */
#define VORTAN_ARGUMENT_BOOLEAN 1
#define VORTAN_ARGUMENT_STRING 2
#define VORTAN_ARGUMENT_INTEGER 4
#define VORTAN_ARGUMENT_FLOAT 5
#define VORTAN_ARGUMENT_NETOBJECT 6
#define VORTAN_ARGUMENT_OBJECT 7
#define VORTAN_ARGUMENT_VECTOR2D 8
#define VORTAN_ARGUMENT_VECTOR3D 9
/* A value of this type is read with GetMatrix4x4, which fills a caller-supplied array of 16
   floats, 64 bytes in all. */
#define VORTAN_ARGUMENT_MATRIX4X4 11
#define VORTAN_ARGUMENT_UNDEFINED 12
#define VORTAN_ARGUMENT_LONGINTEGER 15
#define VORTAN_ARGUMENT_DOUBLE 16
/* ARRAY, MAP and FUNCTION are the types that IArgument::IsArray, IsDictionary and IsFunction test
   for. MAP pairs with the IDictionary interface, not with a type named "map". */
#define VORTAN_ARGUMENT_ARRAY 17
#define VORTAN_ARGUMENT_MAP 18
#define VORTAN_ARGUMENT_FUNCTION 19
#define VORTAN_ARGUMENT_BYTES 21

/* Log levels of IModuleInterface::Log. */
#define VORTAN_LOG_PLAIN 0
#define VORTAN_LOG_VERBOSE 1
#define VORTAN_LOG_DEBUG 2
#define VORTAN_LOG_INFO 3
#define VORTAN_LOG_WARN 4
#define VORTAN_LOG_ERROR 5
/* The levels rise with severity from PLAIN at 0 to CRITICAL at 6. A threshold test such as level
   >= VORTAN_LOG_WARN selects WARN, ERROR and CRITICAL. */
#define VORTAN_LOG_CRITICAL 6

#if defined(__GNUC__)
/* Keeps RegisterModule, UnregisterModule and MODULE_NAME visible when the library is built with
   hidden default visibility. Under other compilers the macro is empty, so exporting then depends
   on that toolchain's own rules. */
#define VORTAN_MODULE_EXPORT __attribute__((visibility("default")))
#else
#define VORTAN_MODULE_EXPORT
#endif

#ifdef __cplusplus
/* Stops C++ name mangling, so the server finds the exported entry points under their plain names.
   In C the macro is empty. */
#define VORTAN_EXTERN_C extern "C"
namespace Interfaces
{
#else
#define VORTAN_EXTERN_C
#endif

/* Interface identifiers: the standard 16-byte GUID layout. */
typedef struct GUID
{
    /* The layout is 4 + 2 + 2 + 8 = 16 bytes with no padding, because Data2 starts at offset 4,
       Data3 at 6 and Data4 at 8. Two identifiers can thus be compared field by field or with
       memcmp over sizeof(GUID). */
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} GUID;

#ifdef __cplusplus
/* An inline constexpr variable gives one object shared by every translation unit and usable in
   constant expressions. InterfaceId needs this to return a reference from a constexpr function. */
#define VORTAN_DEFINE_GUID(name, d1, d2, d3, b0, b1, b2, b3, b4, b5, b6, b7)                                          \
    inline constexpr GUID name = {d1, d2, d3, {b0, b1, b2, b3, b4, b5, b6, b7}};
#else
/* In C each translation unit gets its own static copy. Two pointers to the same identifier may
   then differ, so compare contents, never addresses. */
#define VORTAN_DEFINE_GUID(name, d1, d2, d3, b0, b1, b2, b3, b4, b5, b6, b7)                                          \
    static const GUID name = {d1, d2, d3, {b0, b1, b2, b3, b4, b5, b6, b7}};
#endif

/* Each identifier names one interface for QueryInterface and IModuleInterface::Create. Callers
   pass its address, for example &IID_IArgumentFactory. */
VORTAN_DEFINE_GUID(IID_IBaseObject, 0x8D078537, 0xE58F, 0x4373, 0x84, 0x87, 0x5D, 0x2D, 0x09, 0xE6, 0x74, 0x15)
VORTAN_DEFINE_GUID(IID_IStream, 0x36D26F66, 0x3E21, 0x4251, 0x85, 0x8B, 0x91, 0xD0, 0x1D, 0xCB, 0x9C, 0xAE)
VORTAN_DEFINE_GUID(IID_IArgument, 0xF3903BDB, 0x425E, 0x4B9D, 0xAC, 0x1B, 0x6B, 0x10, 0xC5, 0x02, 0xBF, 0x63)
VORTAN_DEFINE_GUID(IID_IArray, 0xB82BEF65, 0x9B8A, 0x401E, 0x93, 0xDF, 0xAE, 0xF0, 0x5D, 0xA6, 0x5E, 0x8A)
VORTAN_DEFINE_GUID(IID_IDictionary, 0xD2218297, 0x376A, 0x46D5, 0x93, 0x84, 0xFC, 0x43, 0xBF, 0x3B, 0x66, 0x34)
VORTAN_DEFINE_GUID(IID_IFunction, 0x4BCAB029, 0x1F06, 0x4D41, 0x96, 0x25, 0x21, 0xD2, 0x77, 0x50, 0xB5, 0x01)
VORTAN_DEFINE_GUID(IID_INativeState, 0x71B5C863, 0x8985, 0x4A8C, 0xBC, 0x68, 0xF5, 0x26, 0x4A, 0xEE, 0x78, 0xF9)
VORTAN_DEFINE_GUID(IID_IReflectedNamespace, 0x7236C5A7, 0x6FE2, 0x4607, 0xB7, 0x07, 0x9D, 0xBF, 0x40, 0x11, 0x24, 0xAF)
VORTAN_DEFINE_GUID(IID_IReflectedClass, 0x0BA8F85D, 0x9886, 0x40FF, 0x8C, 0xF0, 0x90, 0xCB, 0x1F, 0x9A, 0x6D, 0x8A)
VORTAN_DEFINE_GUID(IID_IScripting, 0xC12D55C6, 0x5C90, 0x41A9, 0xAA, 0x43, 0x5E, 0xE2, 0x71, 0x5C, 0x40, 0xA5)
VORTAN_DEFINE_GUID(IID_IArgumentFactory, 0x4AC30720, 0x6D9F, 0x4DFD, 0xBC, 0x80, 0x6D, 0x6A, 0x02, 0x3D, 0xD0, 0xD1)
VORTAN_DEFINE_GUID(IID_IDefineHandlers, 0x0562748A, 0x7392, 0x4489, 0xB2, 0xF5, 0x10, 0x60, 0x32, 0x7F, 0xA2, 0xC8)
VORTAN_DEFINE_GUID(IID_IModuleInterface, 0xF854DDA8, 0xFD5A, 0x4638, 0xB3, 0x91, 0x71, 0xFD, 0x58, 0xE5, 0x8D, 0x57)

typedef struct IUnknown IUnknown;
/* These forward typedefs let every slot name any interface before it is defined. In C they also
   drop the need to write struct before each type. */
typedef struct IModuleInterface IModuleInterface;
typedef struct IScripting IScripting;
typedef struct IDefineHandlers IDefineHandlers;
typedef struct IReflectedNamespace IReflectedNamespace;
typedef struct IReflectedClass IReflectedClass;
typedef struct INativeState INativeState;
typedef struct IArgument IArgument;
typedef struct IArray IArray;
typedef struct IDictionary IDictionary;
typedef struct IFunction IFunction;
typedef struct IStream IStream;
typedef struct IBaseObject IBaseObject;
typedef struct IArgumentFactory IArgumentFactory;

/* A function, method, property accessor, constructor, clone, move, toString or
   inline function: reads its arguments from the state, sets a result and returns
   true, or returns false after INativeState::SetError. */
typedef bool (*NativeFunctionCallback)(INativeState* state, int argumentCount, void* userData);
/* Called when an object with a destruction handler is destroyed. */
typedef void (*DestructionCallback)(IBaseObject* object, void* userData);

#ifdef __cplusplus

/* ---- C++ view: abstract classes whose virtual tables are the slot tables. ---- */

struct IUnknown
{
    /* On success, out receives a new reference that the caller must Release. Ref::Query wraps this
       call: it starts from an empty Ref, so the Ref stays empty when nothing is written. */
    virtual int32_t QueryInterface(const GUID* iid, void** out) = 0; /* 0 */
    /* Returns the new count. Balance each AddRef with exactly one Release. */
    virtual uint32_t AddRef() = 0;                                    /* 1 */
    virtual uint32_t Release() = 0;                                   /* 2: destroyed at zero */

protected:
    /* The protected non-virtual destructor forbids delete through an interface pointer. Lifetime
       ends only through Release reaching zero, and the same holds for every interface below. */
    ~IUnknown() = default;
};

/* This is the second argument to RegisterModule. It holds the per-module services: version, object
   creation, the scripting root, module naming, logging and the error text that decides whether
   registration stands. */
struct IModuleInterface : IUnknown
{
    /* Because success here is 1, not VORTAN_OK, a check written as == VORTAN_OK would read this
       success as a failure. Test for < 0 instead. */
    virtual int32_t GetVersion(int* major, int* minor) = 0;              /* 3: writes 1 and 1, returns 1 */
    /* On success, out holds a new reference of the type iid names. Cast it to that interface and
       Release it when done. */
    virtual int32_t Create(const GUID* iid, void** out) = 0;             /* 4: IArgumentFactory or IBaseObject */
    /* IScripting reaches the root namespace and the define handlers, so a module can add entries
       outside its own module namespace. */
    virtual int32_t GetScripting(IScripting** out) = 0;                  /* 5 */
    /* Ask for the namespace only after Register has succeeded. It comes back with a reference to
       Release. */
    virtual int32_t GetModuleNamespace(IReflectedNamespace** out) = 0;   /* 6: after Register */
    virtual int32_t Register(const char* name) = 0;                      /* 7: namespace module.<name> */
    /* Text is plain UTF-8 and is not a format string, so it can carry any characters. */
    virtual int32_t Log(unsigned level, const char* text) = 0;          /* 8: VORTAN_LOG_* */
    virtual int32_t SetError(const char* text) = 0;                      /* 9: fails the registration */
    /* The pointer can go stale on the next call to this interface. Copy the text before making
       another call if it must be kept. */
    virtual const char* GetError() = 0;                                  /* 10: valid until the next call */

protected:
    ~IModuleInterface() = default;
};

struct IScripting : IUnknown
{
    /* This gives the root of the model every script language sees, not the module's own namespace. */
    virtual int32_t GetRootNamespace(IReflectedNamespace** out) = 0; /* 3 */
    virtual int32_t CollectGarbage() = 0;                            /* 4 */
    virtual int32_t GetDefineHandlers(IDefineHandlers** out) = 0;    /* 5 */

protected:
    ~IScripting() = default;
};

struct IDefineHandlers : IUnknown
{
    /* This takes a signed int. Use AddUnsignedDefine for values above INT_MAX, such as 0x80000000,
       which would not fit here. */
    virtual int32_t AddDefine(const char* name, int value) = 0;              /* 3 */
    virtual int32_t AddUnsignedDefine(const char* name, unsigned value) = 0; /* 4 */

protected:
    ~IDefineHandlers() = default;
};

struct IReflectedNamespace : IUnknown
{
    virtual int32_t Clear() = 0;                                                       /* 3 */
    /* Both Find and Add write a referenced namespace into out, which the caller must Release. */
    virtual int32_t FindNamespace(const char* name, IReflectedNamespace** out) = 0;    /* 4 */
    virtual int32_t AddNamespace(const char* name, IReflectedNamespace** out) = 0;     /* 5 */
    virtual int32_t AddFunction(const char* name, const char* mask, NativeFunctionCallback callback,
                                void* userData) = 0;                                   /* 6 */
    /* userData comes first here, while AddFunction takes it last. Swapping the two compiles in C
       without a warning whenever both are pointers. */
    virtual int32_t AddProperty(void* userData, const char* name, int valueKind, NativeFunctionCallback getter,
                                NativeFunctionCallback setter) = 0;                    /* 7 */
    /* Unlike the other Add slots, the out parameter leads here and the name follows it. */
    virtual int32_t AddClass(IReflectedClass** out, const char* name, IReflectedClass* parent) = 0; /* 8 */
    /* The name is owned by the namespace and stays valid only while a reference to it is held. */
    virtual const char* GetName() = 0;                                                 /* 9 */

protected:
    ~IReflectedNamespace() = default;
};

struct IReflectedClass : IUnknown
{
    virtual const char* GetName() = 0;                                                            /* 3 */
    virtual int32_t Clear() = 0;                                                                  /* 4 */
    /* The result is three-way: VORTAN_OK for yes, VORTAN_FALSE for no, and a negative code on
       error. */
    virtual int32_t IsA(IReflectedClass* other) = 0;                                              /* 5 */
    virtual int32_t SetConstructor(const char* mask, NativeFunctionCallback callback, void* userData) = 0; /* 6 */
    /* Clone, move and toString use the same callback signature as functions. They read their input
       from the state and set a result with a Return* slot. */
    virtual int32_t SetClone(NativeFunctionCallback callback, void* userData) = 0;                /* 7 */
    virtual int32_t SetMove(NativeFunctionCallback callback, void* userData) = 0;                 /* 8 */
    virtual int32_t SetToString(NativeFunctionCallback callback, void* userData) = 0;             /* 9 */
    virtual int32_t AddMethod(const char* name, const char* mask, NativeFunctionCallback callback,
                              void* userData) = 0;                                                /* 10 */
    /* As on the namespace, userData comes before the name here, while AddMethod takes it last. */
    virtual int32_t AddProperty(void* userData, const char* name, int valueKind, NativeFunctionCallback getter,
                                NativeFunctionCallback setter) = 0;                               /* 11 */

protected:
    ~IReflectedClass() = default;
};

/* This is handed to every callback and is valid only during that call. Never store it or anything
   it returns beyond the call without taking a reference. */
struct INativeState : IUnknown
{
    /* Because this slot always returns false, a callback can fail with one statement, return
       state->SetError(...), which matches the callback's false-on-error contract. The first
       argument is a printf-style format, so pass script-supplied text through "%s" rather than as
       the format. */
    virtual bool SetError(const char* format, ...) = 0;                           /* 3: always false */
    /* This returns a status code and writes an IArgument reference that must be released. */
    virtual int32_t GetArgument(size_t index, IArgument** out) = 0;               /* 4 */
    /* The typed getters report success as bool, unlike the int32 status slots. Test them with !
       rather than < 0. */
    virtual bool GetBoolean(size_t index, bool* out) = 0;                         /* 5 */
    virtual bool GetInt32(size_t index, int32_t* out) = 0;                        /* 6 */
    virtual bool GetUInt32(size_t index, uint32_t* out) = 0;                      /* 7 */
    virtual bool GetInt64(size_t index, int64_t* out) = 0;                        /* 8 */
    virtual bool GetUInt64(size_t index, uint64_t* out) = 0;                      /* 9 */
    virtual bool GetFloat(size_t index, float* out) = 0;                          /* 10 */
    virtual bool GetDouble(size_t index, double* out) = 0;                        /* 11 */
    /* Only indexes 0 to 63 can yield a string, so check for null before reading it. */
    virtual const char* GetString(size_t index, size_t* length) = 0;              /* 12: null from index 64 */
    virtual bool GetVector2D(size_t index, float* x, float* y) = 0;               /* 13 */
    virtual bool GetVector3D(size_t index, float* x, float* y, float* z) = 0;     /* 14 */
    virtual bool GetVector4D(size_t index, float* x, float* y, float* z, float* w) = 0; /* 15: always false */
    /* The matrix pointer must point at room for 16 floats. */
    virtual bool GetMatrix4x4(size_t index, float* matrix) = 0;                   /* 16: 16 floats */
    /* Class comes first and index second, the reverse of the order in GetInstance. */
    virtual bool GetObject(IReflectedClass* cls, size_t index, bool allowNull, IBaseObject** out) = 0; /* 17 */
    virtual bool GetInstance(size_t index, IBaseObject** out) = 0;                /* 18 */
    virtual bool GetFunction(size_t index, IFunction** out) = 0;                  /* 19 */
    virtual bool GetReserved(size_t index, void** out) = 0;                       /* 20: always false */
    virtual bool GetThis(IBaseObject** out, IReflectedClass* cls) = 0;            /* 21 */
    /* This is the same request as GetThis, but it returns a status code instead of bool. Pick the
       test that matches the slot. */
    virtual int32_t GetThisObject(IBaseObject** out, IReflectedClass* cls) = 0;   /* 22 */
    /* Since the value is copied, the caller still owns its own reference and must release it. */
    virtual int32_t Return(IArgument* value) = 0;                                 /* 23: a copy */
    virtual int32_t ReturnNull() = 0;                                             /* 24 */
    virtual int32_t ReturnUndefined() = 0;                                        /* 25 */
    virtual int32_t ReturnBoolean(bool value) = 0;                                /* 26 */
    /* Passing the length lets the text lack a terminating NUL. The C view calls this slot
       ReturnStringWithLength because C has no overloading. */
    virtual int32_t ReturnString(const char* text, size_t length) = 0;            /* 27 */
    virtual int32_t ReturnString(const char* text) = 0;                           /* 28 */
    virtual int32_t ReturnInt32(int32_t value) = 0;                               /* 29 */
    virtual int32_t ReturnUInt32(uint32_t value) = 0;                             /* 30 */
    virtual int32_t ReturnInt64(int64_t value) = 0;                               /* 31 */
    virtual int32_t ReturnUInt64(uint64_t value) = 0;                             /* 32 */
    virtual int32_t ReturnFloat(float value) = 0;                                 /* 33 */
    virtual int32_t ReturnDouble(double value) = 0;                               /* 34 */
    virtual int32_t ReturnVector2D(float x, float y) = 0;                         /* 35 */
    virtual int32_t ReturnVector3D(float x, float y, float z) = 0;                /* 36 */
    virtual int32_t ReturnVector4D(float x, float y, float z, float w) = 0;       /* 37: always -2 */
    /* The pointer must reference 16 readable floats. */
    virtual int32_t ReturnMatrix4x4(const float* matrix) = 0;                     /* 38 */
    virtual int32_t ReturnObject(IBaseObject* object) = 0;                        /* 39 */
    virtual int32_t ReturnStream(IStream* stream) = 0;                            /* 40 */

protected:
    ~INativeState() = default;
};

struct IArgument : IUnknown
{
    virtual int32_t Clone(IArgument** out) = 0;                            /* 3 */
    virtual int32_t GetType() = 0;                                         /* 4: VORTAN_ARGUMENT_* */
    virtual const char* GetTypeName() = 0;                                 /* 5 */
    /* This returns true for both VORTAN_ARGUMENT_NIL and VORTAN_ARGUMENT_UNDEFINED. */
    virtual bool IsNull() = 0;                                             /* 6: nil or undefined */
    virtual bool IsBoolean() = 0;                                          /* 7 */
    virtual bool IsString() = 0;                                           /* 8 */
    virtual bool IsObject() = 0;                                           /* 9 */
    virtual bool IsVector2D() = 0;                                         /* 10 */
    virtual bool IsVector3D() = 0;                                         /* 11 */
    virtual bool IsVector4D() = 0;                                         /* 12 */
    virtual bool IsMatrix4x4() = 0;                                        /* 13 */
    virtual bool IsNumber() = 0;                                           /* 14 */
    virtual bool IsArray() = 0;                                            /* 15 */
    virtual bool IsDictionary() = 0;                                       /* 16 */
    virtual bool IsFunction() = 0;                                         /* 17 */
    /* The result is inverted against C truth: 0 means true. So if (arg->GetBoolean()) runs its
       body for false, and a true value needs == VORTAN_OK. */
    virtual int32_t GetBoolean() = 0;                                      /* 18: 0 true, 1 false */
    /* The text is owned by the server and stays valid only as long as this argument. */
    virtual int32_t GetString(const char** out, size_t* length) = 0;      /* 19 */
    /* Here out comes before the class, the opposite order to INativeState::GetObject. */
    virtual int32_t GetObject(IBaseObject** out, IReflectedClass* cls) = 0; /* 20 */
    virtual int32_t GetVector2D(float* x, float* y) = 0;                   /* 21 */
    virtual int32_t GetVector3D(float* x, float* y, float* z) = 0;         /* 22 */
    virtual int32_t GetVector4D(float* x, float* y, float* z, float* w) = 0; /* 23: always -2 */
    virtual int32_t GetMatrix4x4(float* matrix) = 0;                       /* 24 */
    virtual int32_t GetInt32(int32_t* out) = 0;                            /* 25 */
    virtual int32_t GetUInt32(uint32_t* out) = 0;                          /* 26 */
    virtual int32_t GetInt64(int64_t* out) = 0;                            /* 27 */
    virtual int32_t GetUInt64(uint64_t* out) = 0;                          /* 28 */
    virtual int32_t GetFloat(float* out) = 0;                              /* 29 */
    virtual int32_t GetDouble(double* out) = 0;                            /* 30 */
    virtual int32_t GetFunction(IFunction** out) = 0;                      /* 31 */
    virtual int32_t GetStream(IStream** out) = 0;                          /* 32 */

protected:
    ~IArgument() = default;
};

struct IArray : IUnknown
{
    /* This returns the count directly, not a status code. Valid indexes for Get run from 0 to
       GetSize() - 1. */
    virtual size_t GetSize() = 0;                                /* 3 */
    virtual int32_t Get(size_t index, IArgument** out) = 0;      /* 4 */
    virtual int32_t Clear() = 0;                                 /* 5 */
    virtual int32_t ClearAndReserve(size_t count) = 0;           /* 6 */
    /* Append copies the value, so the caller still releases its own reference afterwards. */
    virtual int32_t Append(IArgument* value) = 0;                /* 7: a copy */
    virtual int32_t MoveTo(IArray* destination) = 0;             /* 8 */

protected:
    ~IArray() = default;
};

struct IDictionary : IUnknown
{
    virtual int32_t Clear() = 0;                                 /* 3 */
    virtual int32_t ClearAndReserve(size_t count) = 0;           /* 4 */
    virtual int32_t Remove(const char* key) = 0;                 /* 5 */
    virtual int32_t Get(const char* key, IArgument** out) = 0;   /* 6 */
    /* Set shares the value instead of copying it, unlike IArray::Append. Later changes through
       that value therefore show up in the dictionary. */
    virtual int32_t Set(const char* key, IArgument* value) = 0;  /* 7: shares the value */

protected:
    ~IDictionary() = default;
};

struct IFunction : IUnknown
{
    /* Call takes the arguments in one array and collects the results in another. */
    virtual int32_t Call(IArray* arguments, IArray* results) = 0; /* 3: either may be null */

protected:
    ~IFunction() = default;
};

/* IStream has no slots beyond the three reference-counting ones. It is only passed along through
   ReturnStream and IArgument::GetStream. */
struct IStream : IUnknown
{
protected:
    ~IStream() = default;
};

struct IBaseObject : IUnknown
{
    /* The user data pointer belongs to the module. The server only stores it and hands it back
       through GetUserData. */
    virtual int32_t SetUserData(void* userData) = 0;                                          /* 3 */
    virtual void* GetUserData() = 0;                                                          /* 4 */
    virtual int32_t IsA(IReflectedClass* cls) = 0;                                            /* 5 */
    /* The handler can run after UnregisterModule while the server releases what scripts held. It
       must not rely on anything the module freed during unregistration. */
    virtual int32_t SetDestructionHandler(DestructionCallback callback, void* userData) = 0;  /* 6 */
    virtual int32_t SetClass(IReflectedClass* cls) = 0;                                       /* 7 */
    virtual int32_t GetClass(IReflectedClass** out) = 0;                                      /* 8 */

protected:
    ~IBaseObject() = default;
};

/* A module gets this factory from IModuleInterface::Create with IID_IArgumentFactory. Every
   Create* slot writes a new IArgument reference. */
struct IArgumentFactory : IUnknown
{
    virtual int32_t CreateNull(IArgument** out) = 0;                                      /* 3 */
    virtual int32_t CreateBoolean(IArgument** out, bool value) = 0;                       /* 4 */
    virtual int32_t CreateString(IArgument** out, const char* text, size_t length) = 0;   /* 5 */
    /* This overload expects a NUL-terminated string. The C view names the length-taking slot
       CreateStringWithLength. */
    virtual int32_t CreateString(IArgument** out, const char* text) = 0;                  /* 6 */
    virtual int32_t CreateObject(IArgument** out, IBaseObject* object) = 0;               /* 7 */
    virtual int32_t CreateVector2D(IArgument** out, float x, float y) = 0;                /* 8 */
    virtual int32_t CreateVector3D(IArgument** out, float x, float y, float z) = 0;       /* 9 */
    virtual int32_t CreateVector4D(IArgument** out, float x, float y, float z, float w) = 0; /* 10: always -2 */
    virtual int32_t CreateMatrix4x4(IArgument** out, const float* matrix) = 0;            /* 11 */
    virtual int32_t CreateInt32(IArgument** out, int32_t value) = 0;                      /* 12 */
    virtual int32_t CreateUInt32(IArgument** out, uint32_t value) = 0;                    /* 13 */
    virtual int32_t CreateInt64(IArgument** out, int64_t value) = 0;                      /* 14 */
    virtual int32_t CreateUInt64(IArgument** out, uint64_t value) = 0;                    /* 15 */
    virtual int32_t CreateFloat(IArgument** out, float value) = 0;                        /* 16 */
    virtual int32_t CreateDouble(IArgument** out, double value) = 0;                      /* 17 */
    virtual int32_t CreateArray(IArgument** out) = 0;                                     /* 18 */
    virtual int32_t CreateDictionary(IArgument** out) = 0;                                /* 19 */
    virtual int32_t CreateUndefined(IArgument** out) = 0;                                 /* 20 */
    /* CreateFunction also takes the module interface along with the callback and its user data. */
    virtual int32_t CreateFunction(IArgument** out, IModuleInterface* module, NativeFunctionCallback callback,
                                   void* userData) = 0;                                   /* 21 */

protected:
    ~IArgumentFactory() = default;
};

/* ---- Thin C++ helpers. ---- */

/* The identifier of an interface type: InterfaceId<IArray>() == IID_IArray. */
template <class T> constexpr const GUID& InterfaceId();
/* The primary template is only declared, so only these thirteen types have an identifier. Using
   InterfaceId with any other type, as Query<U> would, fails to build or link. */
template <> constexpr const GUID& InterfaceId<IBaseObject>() { return IID_IBaseObject; }
template <> constexpr const GUID& InterfaceId<IStream>() { return IID_IStream; }
template <> constexpr const GUID& InterfaceId<IArgument>() { return IID_IArgument; }
template <> constexpr const GUID& InterfaceId<IArray>() { return IID_IArray; }
template <> constexpr const GUID& InterfaceId<IDictionary>() { return IID_IDictionary; }
template <> constexpr const GUID& InterfaceId<IFunction>() { return IID_IFunction; }
template <> constexpr const GUID& InterfaceId<INativeState>() { return IID_INativeState; }
template <> constexpr const GUID& InterfaceId<IReflectedNamespace>() { return IID_IReflectedNamespace; }
template <> constexpr const GUID& InterfaceId<IReflectedClass>() { return IID_IReflectedClass; }
template <> constexpr const GUID& InterfaceId<IScripting>() { return IID_IScripting; }
template <> constexpr const GUID& InterfaceId<IArgumentFactory>() { return IID_IArgumentFactory; }
template <> constexpr const GUID& InterfaceId<IDefineHandlers>() { return IID_IDefineHandlers; }
template <> constexpr const GUID& InterfaceId<IModuleInterface>() { return IID_IModuleInterface; }

/* Owns one reference: released when the holder goes. Pass Out() where a slot
   writes a new reference. */
template <class T> class Ref
{
public:
    /* A default Ref is empty: Get returns null and operator bool is false. */
    Ref() = default;
    /* Takes over a reference the caller owns. */
    explicit Ref(T* p) : m_p(p) {}
    /* A copy takes its own reference through AddRef, so both holders release independently. */
    Ref(const Ref& other) : m_p(other.m_p)
    {
        if (m_p)
            m_p->AddRef();
    }
    /* A move transfers the reference without AddRef or Release and leaves the source empty. */
    Ref(Ref&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
    /* The parameter is built by copy or move, then swapped in, and the old pointer is released
       when the parameter is destroyed. Self-assignment is handled: a = a AddRefs once for the
       parameter and Releases once at its end, so the count is unchanged. */
    Ref& operator=(Ref other) noexcept
    {
        T* p = m_p;
        m_p = other.m_p;
        other.m_p = p;
        return *this;
    }
    ~Ref() { Reset(); }

    /* Clearing the pointer after Release keeps a second Reset, or the destructor, from releasing
       the same reference again. */
    void Reset()
    {
        if (m_p)
            m_p->Release();
        m_p = nullptr;
    }
    /* Out resets first, so reusing a Ref as an out parameter releases the reference it held
       instead of leaking it. */
    T** Out()
    {
        Reset();
        return &m_p;
    }
    /* Get hands out the raw pointer without a reference. The Ref must outlive every use of that
       pointer. */
    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    /* The conversion is explicit, so a Ref can be tested in if but can't silently become an
       integer. */
    explicit operator bool() const { return m_p != nullptr; }

    /* The same object seen through another interface, or empty. */
    template <class U> Ref<U> Query() const
    {
        /* Each Query builds a fresh Ref, so the result owns whatever reference QueryInterface
           wrote into it. */
        Ref<U> result;
        if (m_p)
            m_p->QueryInterface(&InterfaceId<U>(), reinterpret_cast<void**>(result.Out()));
        return result;
    }

private:
    T* m_p = nullptr;
};

} /* namespace Interfaces */

#else /* C view: the same slot tables as structs of function pointers. */

/* Every C table below opens with these three slots, so slots 0 to 2 sit where the C++ view puts
   IUnknown's virtual functions. The #undef after the tables keeps the macro out of module code. */
#define VORTAN_IUNKNOWN_SLOTS(Self)                                                                                    \
    int32_t (*QueryInterface)(Self * This, const GUID* iid, void** out);                                              \
    uint32_t (*AddRef)(Self * This);                                                                                   \
    uint32_t (*Release)(Self * This);

struct IUnknown
{
    /* The table pointer must be the first and only member, mirroring the C++ object whose first
       word is its virtual table pointer. */
    const struct IUnknownVtbl* lpVtbl;
};
struct IUnknownVtbl
{
    VORTAN_IUNKNOWN_SLOTS(IUnknown)
};

struct IModuleInterface
{
    const struct IModuleInterfaceVtbl* lpVtbl;
};
/* The slot order must match the C++ IModuleInterface declaration exactly, because the server fills
   the same table for both views. The same holds for every table below. */
struct IModuleInterfaceVtbl
{
    VORTAN_IUNKNOWN_SLOTS(IModuleInterface)
    int32_t (*GetVersion)(IModuleInterface* This, int* major, int* minor);
    int32_t (*Create)(IModuleInterface* This, const GUID* iid, void** out);
    int32_t (*GetScripting)(IModuleInterface* This, IScripting** out);
    int32_t (*GetModuleNamespace)(IModuleInterface* This, IReflectedNamespace** out);
    int32_t (*Register)(IModuleInterface* This, const char* name);
    int32_t (*Log)(IModuleInterface* This, unsigned level, const char* text);
    int32_t (*SetError)(IModuleInterface* This, const char* text);
    const char* (*GetError)(IModuleInterface* This);
};

struct IScripting
{
    const struct IScriptingVtbl* lpVtbl;
};
struct IScriptingVtbl
{
    VORTAN_IUNKNOWN_SLOTS(IScripting)
    int32_t (*GetRootNamespace)(IScripting* This, IReflectedNamespace** out);
    int32_t (*CollectGarbage)(IScripting* This);
    int32_t (*GetDefineHandlers)(IScripting* This, IDefineHandlers** out);
};

struct IDefineHandlers
{
    const struct IDefineHandlersVtbl* lpVtbl;
};
struct IDefineHandlersVtbl
{
    VORTAN_IUNKNOWN_SLOTS(IDefineHandlers)
    int32_t (*AddDefine)(IDefineHandlers* This, const char* name, int value);
    int32_t (*AddUnsignedDefine)(IDefineHandlers* This, const char* name, unsigned value);
};

struct IReflectedNamespace
{
    const struct IReflectedNamespaceVtbl* lpVtbl;
};
struct IReflectedNamespaceVtbl
{
    VORTAN_IUNKNOWN_SLOTS(IReflectedNamespace)
    int32_t (*Clear)(IReflectedNamespace* This);
    int32_t (*FindNamespace)(IReflectedNamespace* This, const char* name, IReflectedNamespace** out);
    int32_t (*AddNamespace)(IReflectedNamespace* This, const char* name, IReflectedNamespace** out);
    int32_t (*AddFunction)(IReflectedNamespace* This, const char* name, const char* mask,
                           NativeFunctionCallback callback, void* userData);
    int32_t (*AddProperty)(IReflectedNamespace* This, void* userData, const char* name, int valueKind,
                           NativeFunctionCallback getter, NativeFunctionCallback setter);
    int32_t (*AddClass)(IReflectedNamespace* This, IReflectedClass** out, const char* name, IReflectedClass* parent);
    const char* (*GetName)(IReflectedNamespace* This);
};

struct IReflectedClass
{
    const struct IReflectedClassVtbl* lpVtbl;
};
struct IReflectedClassVtbl
{
    VORTAN_IUNKNOWN_SLOTS(IReflectedClass)
    const char* (*GetName)(IReflectedClass* This);
    int32_t (*Clear)(IReflectedClass* This);
    int32_t (*IsA)(IReflectedClass* This, IReflectedClass* other);
    int32_t (*SetConstructor)(IReflectedClass* This, const char* mask, NativeFunctionCallback callback, void* userData);
    int32_t (*SetClone)(IReflectedClass* This, NativeFunctionCallback callback, void* userData);
    int32_t (*SetMove)(IReflectedClass* This, NativeFunctionCallback callback, void* userData);
    int32_t (*SetToString)(IReflectedClass* This, NativeFunctionCallback callback, void* userData);
    int32_t (*AddMethod)(IReflectedClass* This, const char* name, const char* mask, NativeFunctionCallback callback,
                         void* userData);
    int32_t (*AddProperty)(IReflectedClass* This, void* userData, const char* name, int valueKind,
                           NativeFunctionCallback getter, NativeFunctionCallback setter);
};

struct INativeState
{
    const struct INativeStateVtbl* lpVtbl;
};
struct INativeStateVtbl
{
    VORTAN_IUNKNOWN_SLOTS(INativeState)
    bool (*SetError)(INativeState* This, const char* format, ...);
    int32_t (*GetArgument)(INativeState* This, size_t index, IArgument** out);
    bool (*GetBoolean)(INativeState* This, size_t index, bool* out);
    bool (*GetInt32)(INativeState* This, size_t index, int32_t* out);
    bool (*GetUInt32)(INativeState* This, size_t index, uint32_t* out);
    bool (*GetInt64)(INativeState* This, size_t index, int64_t* out);
    bool (*GetUInt64)(INativeState* This, size_t index, uint64_t* out);
    bool (*GetFloat)(INativeState* This, size_t index, float* out);
    bool (*GetDouble)(INativeState* This, size_t index, double* out);
    const char* (*GetString)(INativeState* This, size_t index, size_t* length);
    bool (*GetVector2D)(INativeState* This, size_t index, float* x, float* y);
    bool (*GetVector3D)(INativeState* This, size_t index, float* x, float* y, float* z);
    bool (*GetVector4D)(INativeState* This, size_t index, float* x, float* y, float* z, float* w);
    bool (*GetMatrix4x4)(INativeState* This, size_t index, float* matrix);
    bool (*GetObject)(INativeState* This, IReflectedClass* cls, size_t index, bool allowNull, IBaseObject** out);
    bool (*GetInstance)(INativeState* This, size_t index, IBaseObject** out);
    bool (*GetFunction)(INativeState* This, size_t index, IFunction** out);
    bool (*GetReserved)(INativeState* This, size_t index, void** out);
    bool (*GetThis)(INativeState* This, IBaseObject** out, IReflectedClass* cls);
    int32_t (*GetThisObject)(INativeState* This, IBaseObject** out, IReflectedClass* cls);
    int32_t (*Return)(INativeState* This, IArgument* value);
    int32_t (*ReturnNull)(INativeState* This);
    int32_t (*ReturnUndefined)(INativeState* This);
    int32_t (*ReturnBoolean)(INativeState* This, bool value);
    /* C has no overloading, so the length-taking string slot gets its own name here. */
    int32_t (*ReturnStringWithLength)(INativeState* This, const char* text, size_t length);
    int32_t (*ReturnString)(INativeState* This, const char* text);
    int32_t (*ReturnInt32)(INativeState* This, int32_t value);
    int32_t (*ReturnUInt32)(INativeState* This, uint32_t value);
    int32_t (*ReturnInt64)(INativeState* This, int64_t value);
    int32_t (*ReturnUInt64)(INativeState* This, uint64_t value);
    int32_t (*ReturnFloat)(INativeState* This, float value);
    int32_t (*ReturnDouble)(INativeState* This, double value);
    int32_t (*ReturnVector2D)(INativeState* This, float x, float y);
    int32_t (*ReturnVector3D)(INativeState* This, float x, float y, float z);
    int32_t (*ReturnVector4D)(INativeState* This, float x, float y, float z, float w);
    int32_t (*ReturnMatrix4x4)(INativeState* This, const float* matrix);
    int32_t (*ReturnObject)(INativeState* This, IBaseObject* object);
    int32_t (*ReturnStream)(INativeState* This, IStream* stream);
};

struct IArgument
{
    const struct IArgumentVtbl* lpVtbl;
};
struct IArgumentVtbl
{
    VORTAN_IUNKNOWN_SLOTS(IArgument)
    int32_t (*Clone)(IArgument* This, IArgument** out);
    int32_t (*GetType)(IArgument* This);
    const char* (*GetTypeName)(IArgument* This);
    bool (*IsNull)(IArgument* This);
    bool (*IsBoolean)(IArgument* This);
    bool (*IsString)(IArgument* This);
    bool (*IsObject)(IArgument* This);
    bool (*IsVector2D)(IArgument* This);
    bool (*IsVector3D)(IArgument* This);
    bool (*IsVector4D)(IArgument* This);
    bool (*IsMatrix4x4)(IArgument* This);
    bool (*IsNumber)(IArgument* This);
    bool (*IsArray)(IArgument* This);
    bool (*IsDictionary)(IArgument* This);
    bool (*IsFunction)(IArgument* This);
    int32_t (*GetBoolean)(IArgument* This);
    int32_t (*GetString)(IArgument* This, const char** out, size_t* length);
    int32_t (*GetObject)(IArgument* This, IBaseObject** out, IReflectedClass* cls);
    int32_t (*GetVector2D)(IArgument* This, float* x, float* y);
    int32_t (*GetVector3D)(IArgument* This, float* x, float* y, float* z);
    int32_t (*GetVector4D)(IArgument* This, float* x, float* y, float* z, float* w);
    int32_t (*GetMatrix4x4)(IArgument* This, float* matrix);
    int32_t (*GetInt32)(IArgument* This, int32_t* out);
    int32_t (*GetUInt32)(IArgument* This, uint32_t* out);
    int32_t (*GetInt64)(IArgument* This, int64_t* out);
    int32_t (*GetUInt64)(IArgument* This, uint64_t* out);
    int32_t (*GetFloat)(IArgument* This, float* out);
    int32_t (*GetDouble)(IArgument* This, double* out);
    int32_t (*GetFunction)(IArgument* This, IFunction** out);
    int32_t (*GetStream)(IArgument* This, IStream** out);
};

struct IArray
{
    const struct IArrayVtbl* lpVtbl;
};
struct IArrayVtbl
{
    VORTAN_IUNKNOWN_SLOTS(IArray)
    size_t (*GetSize)(IArray* This);
    int32_t (*Get)(IArray* This, size_t index, IArgument** out);
    int32_t (*Clear)(IArray* This);
    int32_t (*ClearAndReserve)(IArray* This, size_t count);
    int32_t (*Append)(IArray* This, IArgument* value);
    int32_t (*MoveTo)(IArray* This, IArray* destination);
};

struct IDictionary
{
    const struct IDictionaryVtbl* lpVtbl;
};
struct IDictionaryVtbl
{
    VORTAN_IUNKNOWN_SLOTS(IDictionary)
    int32_t (*Clear)(IDictionary* This);
    int32_t (*ClearAndReserve)(IDictionary* This, size_t count);
    int32_t (*Remove)(IDictionary* This, const char* key);
    int32_t (*Get)(IDictionary* This, const char* key, IArgument** out);
    int32_t (*Set)(IDictionary* This, const char* key, IArgument* value);
};

struct IFunction
{
    const struct IFunctionVtbl* lpVtbl;
};
struct IFunctionVtbl
{
    VORTAN_IUNKNOWN_SLOTS(IFunction)
    int32_t (*Call)(IFunction* This, IArray* arguments, IArray* results);
};

struct IStream
{
    const struct IStreamVtbl* lpVtbl;
};
/* Only the three reference-counting slots exist, matching the C++ IStream. */
struct IStreamVtbl
{
    VORTAN_IUNKNOWN_SLOTS(IStream)
};

struct IBaseObject
{
    const struct IBaseObjectVtbl* lpVtbl;
};
struct IBaseObjectVtbl
{
    VORTAN_IUNKNOWN_SLOTS(IBaseObject)
    int32_t (*SetUserData)(IBaseObject* This, void* userData);
    void* (*GetUserData)(IBaseObject* This);
    int32_t (*IsA)(IBaseObject* This, IReflectedClass* cls);
    int32_t (*SetDestructionHandler)(IBaseObject* This, DestructionCallback callback, void* userData);
    int32_t (*SetClass)(IBaseObject* This, IReflectedClass* cls);
    int32_t (*GetClass)(IBaseObject* This, IReflectedClass** out);
};

struct IArgumentFactory
{
    const struct IArgumentFactoryVtbl* lpVtbl;
};
struct IArgumentFactoryVtbl
{
    VORTAN_IUNKNOWN_SLOTS(IArgumentFactory)
    int32_t (*CreateNull)(IArgumentFactory* This, IArgument** out);
    int32_t (*CreateBoolean)(IArgumentFactory* This, IArgument** out, bool value);
    /* As with ReturnStringWithLength, the overload pair gets two names in C. */
    int32_t (*CreateStringWithLength)(IArgumentFactory* This, IArgument** out, const char* text, size_t length);
    int32_t (*CreateString)(IArgumentFactory* This, IArgument** out, const char* text);
    int32_t (*CreateObject)(IArgumentFactory* This, IArgument** out, IBaseObject* object);
    int32_t (*CreateVector2D)(IArgumentFactory* This, IArgument** out, float x, float y);
    int32_t (*CreateVector3D)(IArgumentFactory* This, IArgument** out, float x, float y, float z);
    int32_t (*CreateVector4D)(IArgumentFactory* This, IArgument** out, float x, float y, float z, float w);
    int32_t (*CreateMatrix4x4)(IArgumentFactory* This, IArgument** out, const float* matrix);
    int32_t (*CreateInt32)(IArgumentFactory* This, IArgument** out, int32_t value);
    int32_t (*CreateUInt32)(IArgumentFactory* This, IArgument** out, uint32_t value);
    int32_t (*CreateInt64)(IArgumentFactory* This, IArgument** out, int64_t value);
    int32_t (*CreateUInt64)(IArgumentFactory* This, IArgument** out, uint64_t value);
    int32_t (*CreateFloat)(IArgumentFactory* This, IArgument** out, float value);
    int32_t (*CreateDouble)(IArgumentFactory* This, IArgument** out, double value);
    int32_t (*CreateArray)(IArgumentFactory* This, IArgument** out);
    int32_t (*CreateDictionary)(IArgumentFactory* This, IArgument** out);
    int32_t (*CreateUndefined)(IArgumentFactory* This, IArgument** out);
    int32_t (*CreateFunction)(IArgumentFactory* This, IArgument** out, IModuleInterface* module,
                              NativeFunctionCallback callback, void* userData);
};

#undef VORTAN_IUNKNOWN_SLOTS

#endif /* __cplusplus */

/* ---- The module's exports. ---- */

#ifdef __cplusplus
#define VORTAN_INTERFACE(name) Interfaces::name
#else
/* This lets the entry-point macros below name interface types from global scope in both languages.
   Under C++, RegisterModule's first parameter becomes Interfaces::IReflectedNamespace*. */
#define VORTAN_INTERFACE(name) name
#endif

/* Declares the registration entry point; define it with the same signature. */
#define VORTAN_REGISTER_MODULE(namespaceParameter, moduleParameter)                                                    \
    VORTAN_EXTERN_C VORTAN_MODULE_EXPORT void* RegisterModule(VORTAN_INTERFACE(IReflectedNamespace) * namespaceParameter, \
                                                              VORTAN_INTERFACE(IModuleInterface) * moduleParameter)
/* Declares the optional unregistration entry point. */
#define VORTAN_UNREGISTER_MODULE(contextParameter)                                                                     \
    VORTAN_EXTERN_C VORTAN_MODULE_EXPORT void UnregisterModule(void* contextParameter)
/* Exports the optional module name: the server then passes the namespace
   module.<name> to RegisterModule. */
#define VORTAN_MODULE_NAME(text) VORTAN_EXTERN_C VORTAN_MODULE_EXPORT const char* const MODULE_NAME = text

#endif /* VORTAN_MODULE_H */
