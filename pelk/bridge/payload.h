#pragma once
// Command payloads as the worker receives them: a record in a QVariant, or
// zeros when the page sent something else.
#include <QVariant>

#include <cstring>

template <typename T>
T zeroed()
{
    T t;
    std::memset(&t, 0, sizeof t);
    return t;
}

template <typename T>
T payloadOr0(const QVariant& data)
{
    return data.userType() == qMetaTypeId<T>() ? data.value<T>() : zeroed<T>();
}
