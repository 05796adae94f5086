#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <utility>

#include "engine/core/ObjectBlocks.h"

namespace eng {

// The owned children or components of a scene object, in order: a vector of unique pointers
// reduced to what the tree needs, 16 bytes instead of 24 (a client is a score of objects), with
// its storage in the pooled object blocks, so that building and destroying a tree of known
// shape does not call the general heap.
template <class T>
class OwnedList {
public:
    using value_type = std::unique_ptr<T>;
    using iterator = value_type*;
    using const_iterator = const value_type*;
    using reverse_iterator = std::reverse_iterator<iterator>;

    OwnedList() = default;
    OwnedList(const OwnedList&) = delete;
    OwnedList& operator=(const OwnedList&) = delete;
    ~OwnedList() {
        clear();
        Release(data_, capacity_);
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    iterator begin() { return data_; }
    iterator end() { return data_ + size_; }
    const_iterator begin() const { return data_; }
    const_iterator end() const { return data_ + size_; }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    value_type& operator[](std::size_t i) { return data_[i]; }
    const value_type& operator[](std::size_t i) const { return data_[i]; }
    value_type& front() { return data_[0]; }
    const value_type& front() const { return data_[0]; }
    value_type& back() { return data_[size_ - 1]; }
    const value_type& back() const { return data_[size_ - 1]; }

    void reserve(std::size_t n) {
        if (n > capacity_) Grow(static_cast<uint32_t>(n));
    }
    void push_back(value_type&& p) {
        if (size_ == capacity_) Grow(capacity_ ? capacity_ * 2 : 1);
        new (data_ + size_) value_type(std::move(p));
        ++size_;
    }
    // Like a vector: the element leaves the list before it is destroyed.
    void pop_back() {
        --size_;
        data_[size_].~value_type();
    }
    void clear() {
        for (uint32_t i = 0; i < size_; ++i) data_[i].~value_type();
        size_ = 0;
    }
    iterator erase(const_iterator pos) {
        const std::size_t i = static_cast<std::size_t>(pos - data_);
        for (std::size_t k = i; k + 1 < size_; ++k) data_[k] = std::move(data_[k + 1]);
        pop_back();
        return data_ + i;
    }
    iterator insert(const_iterator pos, value_type&& p) {
        const std::size_t i = static_cast<std::size_t>(pos - data_);
        push_back(std::move(p));
        for (std::size_t k = size_ - 1; k > i; --k) std::swap(data_[k], data_[k - 1]);
        return data_ + i;
    }

private:
    void Grow(uint32_t capacity) {
        auto* fresh = static_cast<value_type*>(detail::AllocateObjectBlock(capacity * sizeof(value_type)));
        for (uint32_t i = 0; i < size_; ++i) {
            new (fresh + i) value_type(std::move(data_[i]));
            data_[i].~value_type();
        }
        Release(data_, capacity_);
        data_ = fresh;
        capacity_ = capacity;
    }
    static void Release(value_type* data, uint32_t capacity) {
        if (data) detail::FreeObjectBlock(data, capacity * sizeof(value_type));
    }

    value_type* data_ = nullptr;
    uint32_t size_ = 0;
    uint32_t capacity_ = 0;
};

}  // namespace eng
