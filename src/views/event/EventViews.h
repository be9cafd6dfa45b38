#pragma once

namespace tarvel {

class PanelView;

// The views of quick entry and search, put into the panel view's places for them.
namespace EventViews {

void install(PanelView &view);

} // namespace EventViews

} // namespace tarvel
