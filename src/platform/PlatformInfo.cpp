// Placeholder so the library exists before its first adapter lands.
namespace qm::platform {
int platformLibraryMarker() { return 0; }
} // namespace qm::platform
