#pragma once

#include "platform/SqliteValue.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// How a database row is bound to a record: the record's public fields by name, each with the
// kind of value it holds and how to set it.
template <class T>
struct RowField {
    enum class Kind { Integer, Real, Text };
    std::string name;
    Kind kind = Kind::Text;
    std::function<void(T&, const platform::SqliteValue&)> set;  // the value already fits the kind
};

template <class T>
using RowFieldTable = std::vector<RowField<T>>;

namespace RowFields {

template <class T, class M>
RowField<T> Integer(std::string name, M T::*member) {
    return {std::move(name), RowField<T>::Kind::Integer,
            [member](T& t, const platform::SqliteValue& v) { t.*member = static_cast<M>(v.ToInt64()); }};
}
template <class T, class M>
RowField<T> Real(std::string name, M T::*member) {
    return {std::move(name), RowField<T>::Kind::Real,
            [member](T& t, const platform::SqliteValue& v) { t.*member = static_cast<M>(v.ToDouble()); }};
}
template <class T>
RowField<T> Text(std::string name, std::string T::*member) {
    return {std::move(name), RowField<T>::Kind::Text,
            [member](T& t, const platform::SqliteValue& v) { t.*member = v.ToString(); }};
}

}  // namespace RowFields
