/*
 * Builds the entry bar, the search bar and the results list on the panel view's own model and
 * hands them to that view.
 */
#include "views/event/EventViews.h"

#include "views/event/EntryBar.h"
#include "views/event/SearchBar.h"
#include "views/event/SearchResultsView.h"
#include "views/panel/PanelView.h"

namespace tarvel {

namespace EventViews {

void install(PanelView &view) {
    view.setEntryBar(new EntryBar(view.model()));
    view.setSearchBar(new SearchBar(view.model()));
    view.setSearchResults(new SearchResultsView(view.model()));
}

} // namespace EventViews

} // namespace tarvel
