// Memory for the items of the memory tree. A tree holds hundreds of thousands of small items of a
// few sizes that mostly live and die together: the pool carves them from large chunks that each
// serve one block size, with no header per block, and gives a chunk back once its last block is
// freed. Only pages that blocks have reached are touched. Any thread may allocate and free; one
// lock guards the pool.
#pragma once

#include <cstddef>
#include <new>

class CItemPool {
 public:
  // Larger blocks (and every block in a build that checks addresses) come from the general heap.
  static constexpr std::size_t kMaxBlock = 256;

  // A block of at least size bytes, aligned for any item; throws std::bad_alloc.
  static void* Allocate(std::size_t size);
  // Gives back a block that Allocate gave for the same size.
  static void Free(void* block, std::size_t size) noexcept;

  // False in a build that checks addresses: there every block is the heap's, so that a use after
  // free or an overrun of an item is caught.
  static bool Pooled() noexcept;

  struct Usage {
    std::size_t blockBytes = 0;  // in blocks handed out
    std::size_t chunkBytes = 0;  // in chunks held, whether used or not
  };
  static Usage GetUsage();
};

// For the containers of the tree's items: their arrays come from the pool too.
template <class T>
struct CItemPoolAllocator {
  using value_type = T;
  CItemPoolAllocator() noexcept = default;
  template <class U>
  CItemPoolAllocator(const CItemPoolAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(CItemPool::Allocate(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { CItemPool::Free(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const CItemPoolAllocator<U>&) const noexcept {
    return true;
  }
};
