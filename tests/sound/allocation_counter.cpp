// Outside AddressSanitizer, malloc and its relatives are defined here and forward
// to glibc's own entry points (__libc_malloc and so on), counting each call; the
// program's definitions take the place of the C library's for every library it
// loads. Under AddressSanitizer, which brings its own malloc, its allocation
// hook counts instead.
#include "tests/sound/allocation_counter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define TESSAROO_SANITIZER_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSAROO_SANITIZER_MALLOC 1
#endif
#endif

namespace {
std::atomic<long> Allocations{0};
}  // namespace

long allocations_made() { return Allocations; }

#ifdef TESSAROO_SANITIZER_MALLOC

// The sanitizer runtime's hook (declared in clang's sanitizer/allocator_interface.h,
// which GCC does not ship).
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*on_malloc)(const volatile void*, size_t), void (*on_free)(const volatile void*));

namespace {
void count_allocation(const volatile void*, size_t) { ++Allocations; }
void ignore_free(const volatile void*) {}
[[maybe_unused]] const int hooks_installed = __sanitizer_install_malloc_and_free_hooks(count_allocation, ignore_free);
}  // namespace

#else

namespace {
void* counted(void* block) {
    if (block) ++Allocations;
    return block;
}
}  // namespace

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
void __libc_free(void* block);

void* malloc(size_t size) noexcept { return counted(__libc_malloc(size)); }
void* calloc(size_t count, size_t size) noexcept { return counted(__libc_calloc(count, size)); }
void* realloc(void* block, size_t size) noexcept { return counted(__libc_realloc(block, size)); }
void* memalign(size_t alignment, size_t size) noexcept { return counted(__libc_memalign(alignment, size)); }
void* aligned_alloc(size_t alignment, size_t size) noexcept { return counted(__libc_memalign(alignment, size)); }
void* valloc(size_t size) noexcept { return counted(__libc_valloc(size)); }
void* pvalloc(size_t size) noexcept { return counted(__libc_pvalloc(size)); }
void free(void* block) noexcept { __libc_free(block); }

int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* block = __libc_memalign(alignment, size);
    if (!block) return ENOMEM;
    *out = counted(block);
    return 0;
}
}  // extern "C"

#endif
