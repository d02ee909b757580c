// libtslplatform.so is assembled from the platform components; this unit only gives the
// shared library a source of its own.
namespace tsl::platform {
int LibraryVersion() { return 1; }
}  // namespace tsl::platform
