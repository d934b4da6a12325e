// Placeholder so the library exists before its first window lands.
namespace qm::gui {
int guiLibraryMarker() { return 0; }
} // namespace qm::gui
