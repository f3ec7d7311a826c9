# Tests of the About box and its hyperlink labels, on the offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
tarvis_add_test(NAME about_ui_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HyperLblTest.cpp ${CMAKE_CURRENT_LIST_DIR}/AboutTest.cpp
  LIBS tarvis_app Qt6::Test
  ENV QT_QPA_PLATFORM=offscreen)
