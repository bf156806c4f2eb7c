// The pages of a chapter record, each held shared: a copy of the list shares its pages, and a
// page is copied only when it is changed while shared. A command that reads a chapter of many
// pages and changes one copies that one, and a page left as it was is known by its identity,
// without comparing it.
//
// A reference from a changing access (`operator[]`, `back`) is to a page this list alone holds;
// it stays so until the list, or that page with `shared`, is next copied.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace pw {

template <class Page>
class SharedList;

// One page as a list holds it, never changed while another list or keeper holds it too.
template <class Page>
class SharedPage {
 public:
  SharedPage() = default;
  explicit SharedPage(Page page) : held_(std::make_shared<Page>(std::move(page))) {}

  const Page& operator*() const { return *held_; }
  const Page* operator->() const { return held_.get(); }
  const Page* get() const { return held_.get(); }
  explicit operator bool() const { return held_ != nullptr; }

 private:
  friend class SharedList<Page>;
  std::shared_ptr<Page> held_;
};

template <class Page>
class SharedList {
  using Held = std::vector<SharedPage<Page>>;

 public:
  // Random access to the pages, read only.
  class const_iterator {
   public:
    using iterator_concept = std::random_access_iterator_tag;
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Page;
    using difference_type = std::ptrdiff_t;
    using pointer = const Page*;
    using reference = const Page&;

    const_iterator() = default;
    explicit const_iterator(typename Held::const_iterator at) : at_(at) {}

    reference operator*() const { return **at_; }
    pointer operator->() const { return at_->get(); }
    reference operator[](difference_type n) const { return *at_[n]; }
    const_iterator& operator++() { return ++at_, *this; }
    const_iterator operator++(int) { return const_iterator(at_++); }
    const_iterator& operator--() { return --at_, *this; }
    const_iterator operator--(int) { return const_iterator(at_--); }
    const_iterator& operator+=(difference_type n) { return at_ += n, *this; }
    const_iterator& operator-=(difference_type n) { return at_ -= n, *this; }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.at_ - b.at_; }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.at_ == b.at_; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.at_ <=> b.at_; }

   private:
    typename Held::const_iterator at_;
  };
  using iterator = const_iterator;  // changes go through `operator[]`, a page at a time
  using value_type = Page;
  using size_type = std::size_t;

  SharedList() = default;
  SharedList(std::initializer_list<Page> pages) : SharedList(std::vector<Page>(pages)) {}
  SharedList(std::vector<Page> pages) {  // NOLINT: a list of plain pages is a list
    held_.reserve(pages.size());
    for (Page& page : pages) held_.emplace_back(std::move(page));
  }

  std::size_t size() const { return held_.size(); }
  bool empty() const { return held_.empty(); }
  const_iterator begin() const { return const_iterator(held_.begin()); }
  const_iterator end() const { return const_iterator(held_.end()); }
  const Page& operator[](std::size_t i) const { return *held_[i]; }
  const Page& at(std::size_t i) const { return *held_.at(i); }
  const Page& back() const { return *held_.back(); }

  // The page to change, copied first when it is shared.
  Page& operator[](std::size_t i) { return own(held_[i]); }
  Page& back() { return own(held_.back()); }

  void reserve(std::size_t n) { held_.reserve(n); }
  void clear() { held_.clear(); }
  void pop_back() { held_.pop_back(); }
  void push_back(Page page) { held_.emplace_back(std::move(page)); }
  void push_back(SharedPage<Page> page) { held_.push_back(std::move(page)); }

  // The page at `i` as held: the same pointer for as long as the page is not changed.
  const SharedPage<Page>& shared(std::size_t i) const { return held_[i]; }
  // Sets the page at `i` to `page`, shared.
  void set_shared(std::size_t i, SharedPage<Page> page) { held_[i] = std::move(page); }

  friend bool operator==(const SharedList& a, const SharedList& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a.held_[i].get() != b.held_[i].get() && a[i] != b[i]) return false;
    }
    return true;
  }

 private:
  static Page& own(SharedPage<Page>& page) {
    if (page.held_.use_count() != 1) page.held_ = std::make_shared<Page>(*page.held_);
    return *page.held_;
  }

  Held held_;
};

}  // namespace pw
