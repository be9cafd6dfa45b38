# The fuzz targets' bodies: the libFuzzer programs and the replay test build the same ones.
set(TARVEL_FUZZ_BODIES ItemFileTarget.cpp QuickEntryTarget.cpp UserDefaultsTarget.cpp
    UpdateFeedTarget.cpp MeetingLinksTarget.cpp)
list(TRANSFORM TARVEL_FUZZ_BODIES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
