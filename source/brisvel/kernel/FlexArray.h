// The engine's growable array: appending to a full array grows it to
// count + max(count, 16). Elements are trivially copyable values or pointers.
#pragma once

#include <cstring>
#include <type_traits>

#include "brisvel/kernel/Types.h"
#include "brisvel/memory/Memory.h"

namespace brisvel {

template <typename T>
class FlexArray {
    static_assert(std::is_trivially_copyable<T>::value, "FlexArray holds plain values");

public:
    T* items = nullptr;
    i32 count = 0;
    i32 capacity = 0;

    FlexArray() = default;
    FlexArray(const FlexArray&) = delete;
    FlexArray& operator=(const FlexArray&) = delete;
    ~FlexArray() { Memory_Free(items); }

    // Grows the storage to the given capacity; the count stays.
    void resize(i32 newCapacity) {
        if (newCapacity < count) newCapacity = count;
        T* fresh = newCapacity > 0 ? static_cast<T*>(Memory_Alloc(sizeof(T) * size_t(newCapacity), __FILE__, __LINE__)) : nullptr;
        if (count > 0) std::memcpy(static_cast<void*>(fresh), items, sizeof(T) * size_t(count));
        Memory_Free(items);
        items = fresh;
        capacity = newCapacity;
    }
    // The value is copied before the array grows: it may be one of the array's
    // own items, whose storage the growth frees.
    void append(const T& value) {
        T copy = value;
        if (count == capacity) resize(count + (count > 16 ? count : 16));
        items[count++] = copy;
    }
    void insert(i32 index, const T& value) {
        T copy = value;
        if (index < 0) index = 0;
        if (index > count) index = count;
        if (count == capacity) resize(count + (count > 16 ? count : 16));
        std::memmove(static_cast<void*>(items + index + 1), items + index, sizeof(T) * size_t(count - index));
        items[index] = copy;
        ++count;
    }
    void removeAt(i32 index) {
        if (index < 0 || index >= count) return;
        std::memmove(static_cast<void*>(items + index), items + index + 1, sizeof(T) * size_t(count - index - 1));
        --count;
    }
    i32 indexOf(const T& value) const {
        for (i32 i = 0; i < count; ++i)
            if (items[i] == value) return i;
        return -1;
    }
    void clear() { count = 0; }
    T& operator[](i32 i) { return items[i]; }
    const T& operator[](i32 i) const { return items[i]; }
    T* begin() { return items; }
    T* end() { return items + count; }
    const T* begin() const { return items; }
    const T* end() const { return items + count; }
};

}  // namespace brisvel
