// A top-level list of the document, shared between copies of the document until one of them
// changes it (copy on write). Copying the whole document, as the undo copy of every POST and a
// reader's consistent view do, then costs one pointer per list, and a request pays for copying
// only the lists it actually changes.
//
// Reading through a const list never copies. Any non-const access (iteration, [], back, push_back,
// erase...) first makes the list this copy's own, so references and iterators taken through
// non-const access stay valid and see every change. A const reference taken before the list was
// made its own keeps showing the shared, older values: take references through the non-const
// path when the list is about to change.
//
// Copies may live on other threads (a reader encoding its view) while the owner changes its own
// copy under the store lock: the owner never writes into a list another copy still holds.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace lorvika {

template <class T>
class Daftar {
 public:
  using V = std::vector<T>;
  using value_type = T;
  using size_type = typename V::size_type;
  using reference = T&;
  using const_reference = const T&;
  using iterator = typename V::iterator;
  using const_iterator = typename V::const_iterator;

  Daftar() = default;
  Daftar(std::initializer_list<T> il) : p_(std::make_shared<V>(il)) {}
  Daftar(V v) : p_(std::make_shared<V>(std::move(v))) {}  // NOLINT: a list may stand for one

  // ---- reading: never copies ----
  const V& baca() const { return p_ ? *p_ : kosong(); }
  operator const V&() const { return baca(); }
  size_type size() const { return p_ ? p_->size() : 0; }
  bool empty() const { return size() == 0; }
  const_iterator begin() const { return baca().begin(); }
  const_iterator end() const { return baca().end(); }
  const_iterator cbegin() const { return baca().begin(); }
  const_iterator cend() const { return baca().end(); }
  const T& operator[](size_type i) const { return baca()[i]; }
  const T& front() const { return baca().front(); }
  const T& back() const { return baca().back(); }

  // ---- changing: the list becomes this copy's own first ----
  V& ubah() {
    if (!p_) p_ = std::make_shared<V>();
    else if (!milikSendiri()) p_ = std::make_shared<V>(*p_);
    return *p_;
  }
  iterator begin() { return ubah().begin(); }
  iterator end() { return ubah().end(); }
  T& operator[](size_type i) { return ubah()[i]; }
  T& front() { return ubah().front(); }
  T& back() { return ubah().back(); }
  void push_back(const T& v) { ubah().push_back(v); }
  void push_back(T&& v) { ubah().push_back(std::move(v)); }
  template <class... A>
  T& emplace_back(A&&... a) {
    return ubah().emplace_back(std::forward<A>(a)...);
  }
  // Positions must come from non-const access, which made the list this copy's own.
  iterator erase(iterator pos) { return ubah().erase(pos); }
  iterator erase(iterator a, iterator b) { return ubah().erase(a, b); }
  iterator insert(iterator pos, const T& v) { return ubah().insert(pos, v); }
  iterator insert(iterator pos, T&& v) { return ubah().insert(pos, std::move(v)); }
  void pop_back() { ubah().pop_back(); }
  void resize(size_type n) { ubah().resize(n); }
  void reserve(size_type n) { ubah().reserve(n); }
  void clear() {
    if (p_ && milikSendiri()) p_->clear();
    else p_.reset();  // nothing of a shared list needs copying to empty it
  }

  bool operator==(const Daftar& o) const { return baca() == o.baca(); }

 private:
  bool milikSendiri() const {
    if (p_.use_count() != 1) return false;
    // Another holder may have let go just now on its own thread: its last reads of the list
    // happen before the release of its count, which this fence pairs with.
    std::atomic_thread_fence(std::memory_order_acquire);
    return true;
  }
  static const V& kosong() {
    static const V v;
    return v;
  }
  std::shared_ptr<V> p_;
};

// The element of a list with this id, or nullptr. Through a non-const list it may be changed (the
// list becomes this copy's own); through a const one it is only read and nothing is copied.
template <class T>
T* cariId(Daftar<T>& daftar, int64_t id) {
  for (T& x : daftar)
    if (x.id == id) return &x;
  return nullptr;
}
template <class T>
const T* cariId(const Daftar<T>& daftar, int64_t id) {
  for (const T& x : daftar)
    if (x.id == id) return &x;
  return nullptr;
}

}  // namespace lorvika
