#include "items/ItemPool.h"

#include <sys/mman.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

// A chunk is aligned to its size, so a block finds its chunk's header by masking its address.
constexpr std::size_t kChunkBytes = std::size_t{2} << 20;
constexpr std::size_t kGrain = 8;
constexpr std::size_t kClasses = CItemPool::kMaxBlock / kGrain;

struct FreeBlock {
  FreeBlock* next;
};

struct Chunk {
  Chunk* prev = nullptr;  // in its class's list of chunks with room
  Chunk* next = nullptr;
  FreeBlock* freed = nullptr;
  char* unused = nullptr;  // never handed out yet, up to end: pages there are not touched
  char* end = nullptr;
  std::size_t live = 0;
  bool HasRoom() const noexcept { return freed || unused != end; }
};
constexpr std::size_t kHeaderBytes = 64;
static_assert(sizeof(Chunk) <= kHeaderBytes);

struct SizeClass {
  Chunk* withRoom = nullptr;
  std::size_t live = 0;
};

// Empty chunks kept for the next tree, up to this many (64 MiB): a tree that replaces another (a
// restore after its snapshot) reuses the pages the first one touched instead of faulting in new
// ones. The heap keeps freed memory for reuse in the same way.
constexpr std::size_t kKeptEmpty = 32;

// The pool's critical sections are a few instructions long (a chunk's system call now and then):
// taking this lock is one atomic exchange and giving it back a plain store. A waiter spins a
// little, then yields.
class SpinLock {
 public:
  void lock() noexcept {
    for (unsigned tries = 0; held.exchange(true, std::memory_order_acquire); ++tries) {
      while (held.load(std::memory_order_relaxed)) {
        if (++tries > 64) std::this_thread::yield();
      }
    }
  }
  void unlock() noexcept { held.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> held{false};
};

struct Pool {
  SpinLock lock;
  std::array<SizeClass, kClasses> classes;
  Chunk* empty = nullptr;
  std::size_t emptyCount = 0;
  std::size_t chunks = 0;
};

// Set once the pool is made, which only a library that makes items does.
std::atomic<Pool*> madePool{nullptr};

Pool& ThePool() {
  // Never destroyed: items may be freed by destructors of other static objects at exit.
  static Pool* pool = [] {
    Pool* made = new Pool;
    madePool.store(made);
    return made;
  }();
  return *pool;
}

std::size_t ClassOf(std::size_t size) noexcept { return size == 0 ? 0 : (size - 1) / kGrain; }
std::size_t BlockBytes(std::size_t cls) noexcept { return (cls + 1) * kGrain; }

void Unlink(SizeClass& sc, Chunk* c) noexcept {
  if (c->prev) c->prev->next = c->next;
  else sc.withRoom = c->next;
  if (c->next) c->next->prev = c->prev;
  c->prev = c->next = nullptr;
}

void LinkFirst(SizeClass& sc, Chunk* c) noexcept {
  c->prev = nullptr;
  c->next = sc.withRoom;
  if (sc.withRoom) sc.withRoom->prev = c;
  sc.withRoom = c;
}

void Reset(Chunk* c, std::size_t block) noexcept {
  c->freed = nullptr;
  c->unused = reinterpret_cast<char*>(c) + kHeaderBytes;
  const std::size_t blocks = (kChunkBytes - kHeaderBytes) / block;
  c->end = c->unused + blocks * block;
  c->live = 0;
}

Chunk* MapChunk() {
  // Twice the size, so that an aligned chunk lies inside; the rest goes back at once.
  void* raw = mmap(nullptr, 2 * kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kChunkBytes - 1) & ~(kChunkBytes - 1);
  if (aligned > start) munmap(raw, aligned - start);
  const std::uintptr_t tail = aligned + kChunkBytes;
  if (start + 2 * kChunkBytes > tail) munmap(reinterpret_cast<void*>(tail), start + 2 * kChunkBytes - tail);
  return new (reinterpret_cast<void*>(aligned)) Chunk;
}

Chunk* ChunkOf(void* block) noexcept {
  return reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(block) & ~(kChunkBytes - 1));
}

// The empty chunks kept go back when the library is unloaded (or the program ends); chunks that
// still hold items stay, and the pool goes on working for them.
struct EmptyChunksRelease {
  ~EmptyChunksRelease() {
    Pool* made = madePool.load();
    if (!made) return;
    Pool& pool = *made;
    std::lock_guard<SpinLock> guard(pool.lock);
    while (Chunk* c = pool.empty) {
      pool.empty = c->next;
      munmap(c, kChunkBytes);
      --pool.emptyCount;
      --pool.chunks;
    }
  }
} emptyChunksRelease;

}  // namespace

void* CItemPool::Allocate(std::size_t size) {
  if (!kPooled || size > kMaxBlock) return ::operator new(size);
  const std::size_t cls = ClassOf(size);
  Pool& pool = ThePool();
  std::lock_guard<SpinLock> guard(pool.lock);
  SizeClass& sc = pool.classes[cls];
  Chunk* c = sc.withRoom;
  if (!c) {
    if (pool.empty) {
      c = pool.empty;
      pool.empty = c->next;
      --pool.emptyCount;
    } else {
      c = MapChunk();
      ++pool.chunks;
    }
    Reset(c, BlockBytes(cls));
    LinkFirst(sc, c);
  }
  void* block;
  if (c->freed) {
    block = c->freed;
    c->freed = c->freed->next;
  } else {
    block = c->unused;
    c->unused += BlockBytes(cls);
  }
  ++c->live;
  ++sc.live;
  if (!c->HasRoom()) Unlink(sc, c);
  return block;
}

void CItemPool::Free(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (!kPooled || size > kMaxBlock) {
    ::operator delete(block);
    return;
  }
  const std::size_t cls = ClassOf(size);
  Pool& pool = ThePool();
  std::lock_guard<SpinLock> guard(pool.lock);
  SizeClass& sc = pool.classes[cls];
  Chunk* c = ChunkOf(block);
  const bool wasFull = !c->HasRoom();
  auto* freed = static_cast<FreeBlock*>(block);
  freed->next = c->freed;
  c->freed = freed;
  --c->live;
  --sc.live;
  if (wasFull) LinkFirst(sc, c);
  if (c->live != 0) return;
  Unlink(sc, c);
  if (pool.emptyCount < kKeptEmpty) {
    // Kept as it is: the pages it touched serve the next tree without faulting in again.
    c->next = pool.empty;
    pool.empty = c;
    ++pool.emptyCount;
    return;
  }
  munmap(c, kChunkBytes);
  --pool.chunks;
}

bool CItemPool::Pooled() noexcept { return kPooled; }

CItemPool::Usage CItemPool::GetUsage() {
  Usage usage;
  if (!kPooled) return usage;
  Pool& pool = ThePool();
  std::lock_guard<SpinLock> guard(pool.lock);
  for (std::size_t cls = 0; cls < kClasses; ++cls) usage.blockBytes += pool.classes[cls].live * BlockBytes(cls);
  usage.chunkBytes = pool.chunks * kChunkBytes;
  return usage;
}
