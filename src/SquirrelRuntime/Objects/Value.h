#pragma once
// The value every register, container slot and literal holds: an 8-byte payload
// and a one-byte tag, 16 bytes in all. Values are plain data; whoever stores a
// counted value owns one reference to its object (AddRef and CMachine::Release).

#include "SquirrelRuntime/SqTag.h"

#include <cstdint>

namespace Tessel3D::Squirrel
{

struct SObject;

struct SValue
{
    union
    {
        int64_t m_Integer = 0;
        float m_Float;
        bool m_Bool;
        void* m_pUserPointer;
        SObject* m_pObject;
    };
    ETag m_Tag = ETag::Null;

    static SValue FromBool(bool value)
    {
        SValue result;
        result.m_Tag = ETag::Bool;
        result.m_Bool = value;
        return result;
    }
    static SValue FromInteger(int64_t value)
    {
        SValue result;
        result.m_Tag = ETag::Integer;
        result.m_Integer = value;
        return result;
    }
    static SValue FromFloat(float value)
    {
        SValue result;
        result.m_Tag = ETag::Float;
        result.m_Float = value;
        return result;
    }
    static SValue FromUserPointer(void* pointer)
    {
        SValue result;
        result.m_Tag = ETag::UserPointer;
        result.m_pUserPointer = pointer;
        return result;
    }

    bool IsNull() const { return m_Tag == ETag::Null; }
    bool IsCounted() const { return m_Tag >= ETag::String; }
};

static_assert(sizeof(SValue) == 16);

} // namespace Tessel3D::Squirrel
