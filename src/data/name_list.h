#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>
#include <vector>

namespace korvex {

// A name kept in 8 bytes instead of a view's 16: where it begins (48 bits,
// all an address of this process needs on the systems it runs on) and its
// length (16 bits). A name that does not fit (65535 bytes or longer, or at
// an address beyond 48 bits) is kept as a view elsewhere, among the odd
// names, and its 8 bytes say which.
class PackedName {
 public:
  static constexpr std::uint64_t kAddressBits = 48;
  static constexpr std::uint64_t kAddressMask = (std::uint64_t{1} << kAddressBits) - 1;
  static constexpr std::uint64_t kOddLength = 0xFFFF;

  // The packed name, or nothing (false) when it is odd.
  static bool pack(std::string_view name, PackedName& into) {
    const auto address = reinterpret_cast<std::uintptr_t>(name.data());
    if (address > kAddressMask || name.size() >= kOddLength) return false;
    into.bits_ = address | std::uint64_t{name.size()} << kAddressBits;
    return true;
  }
  static PackedName odd(std::size_t index) {
    PackedName name;
    name.bits_ = index | kOddLength << kAddressBits;
    return name;
  }

  bool isOdd() const { return (bits_ >> kAddressBits) == kOddLength; }
  std::string_view view(const std::string_view* oddNames) const {
    const std::uint64_t length = bits_ >> kAddressBits;
    if (length != kOddLength) [[likely]] {
      return {reinterpret_cast<const char*>(static_cast<std::uintptr_t>(bits_ & kAddressMask)),
              static_cast<std::size_t>(length)};
    }
    return oddNames[bits_ & kAddressMask];
  }

 private:
  std::uint64_t bits_ = 0;
};

// Names by number, read as views: the packed names of a NameIds or any
// span of views. Refers to them, like a span: they must outlive it.
class NameList {
 public:
  class Iterator;

  NameList() = default;
  NameList(std::span<const std::string_view> views) : views_(views.data()), size_(views.size()) {}
  NameList(std::span<std::string_view> views) : views_(views.data()), size_(views.size()) {}
  NameList(const std::vector<std::string_view>& views) : NameList(std::span<const std::string_view>(views)) {}
  NameList(const PackedName* packed, std::size_t size, const std::string_view* oddNames)
      : packed_(packed), oddNames_(oddNames), size_(size) {}

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view operator[](std::size_t i) const {
    return packed_ != nullptr ? packed_[i].view(oddNames_) : views_[i];
  }
  Iterator begin() const;
  Iterator end() const;

 private:
  const std::string_view* views_ = nullptr;
  const PackedName* packed_ = nullptr;
  const std::string_view* oddNames_ = nullptr;
  std::size_t size_ = 0;
};

// (Holds its list, not a pointer to it: a list is often a temporary.)
class NameList::Iterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = std::string_view;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = std::string_view;

  Iterator() = default;
  Iterator(const NameList& list, std::size_t at) : list_(list), at_(at) {}
  std::string_view operator*() const { return list_[at_]; }
  Iterator& operator++() {
    ++at_;
    return *this;
  }
  Iterator operator++(int) {
    Iterator was = *this;
    ++at_;
    return was;
  }
  bool operator==(const Iterator& other) const { return at_ == other.at_; }

 private:
  NameList list_;
  std::size_t at_ = 0;
};

inline NameList::Iterator NameList::begin() const { return {*this, 0}; }
inline NameList::Iterator NameList::end() const { return {*this, size_}; }

}  // namespace korvex
