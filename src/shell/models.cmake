# Shell sources that use Qt Core only (tested without a display). Everything else in
# src/shell/ is built into tarvel_app with Widgets.
set(TARVEL_SHELL_MODEL_SOURCES
  MenuBarContent.cpp MenuBarContent.h
  Updater.cpp Updater.h
  AppMenus.cpp AppMenus.h
  PanelAction.h
  PanelAction.cpp
  PanelKeyMap.h
  PanelKeyMap.cpp
  PanelModel.h
  PanelModel.cpp
  PanelModelCommands.cpp
  PanelModelSearch.cpp
  PanelPlacement.h
  PanelPlacement.cpp
  ToastTimer.h
  ToastTimer.cpp
  SessionPlatform.h
  SessionPlatform.cpp
)
