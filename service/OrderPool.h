// Recycled memory for the order book: orders, their map nodes and queue blocks come and go with every guest, so
// freed blocks are kept by size and handed out again instead of going back to the heap.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

class OrderPool {
public:
    OrderPool() = default;
    OrderPool(const OrderPool&) = delete;
    OrderPool& operator=(const OrderPool&) = delete;
    ~OrderPool() {
        for (auto& list : lists_)
            for (void* block : list.free) ::operator delete(block);
    }

    void* Take(std::size_t size) {
        List& list = ListOf(size);
        if (list.free.empty()) return ::operator new(size);
        void* block = list.free.back();
        list.free.pop_back();
        return block;
    }
    void Give(void* block, std::size_t size) { ListOf(size).free.push_back(block); }

private:
    struct List {
        std::size_t size;
        std::vector<void*> free;
    };
    List& ListOf(std::size_t size) {
        for (List& list : lists_)
            if (list.size == size) return list;
        lists_.push_back({size, {}});
        return lists_.back();
    }
    std::vector<List> lists_;  // a handful of sizes
};

// A standard allocator over a shared OrderPool: every copy (inside a shared_ptr's control block too) keeps the
// pool alive, so an order outliving its book is still freed into live memory.
template <typename T>
class OrderPoolAllocator {
public:
    using value_type = T;

    explicit OrderPoolAllocator(std::shared_ptr<OrderPool> pool) : pool_(std::move(pool)) {}
    template <typename U>
    OrderPoolAllocator(const OrderPoolAllocator<U>& other) : pool_(other.pool()) {}

    T* allocate(std::size_t n) { return static_cast<T*>(pool_->Take(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { pool_->Give(p, n * sizeof(T)); }

    const std::shared_ptr<OrderPool>& pool() const { return pool_; }
    template <typename U>
    bool operator==(const OrderPoolAllocator<U>& other) const {
        return pool_ == other.pool();
    }

private:
    std::shared_ptr<OrderPool> pool_;
};
