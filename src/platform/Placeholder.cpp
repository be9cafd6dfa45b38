// Keeps a library target valid while its folder has no sources yet.
namespace tarvel::detail {
[[maybe_unused]] static constexpr int kPlaceholder = 0;
}
