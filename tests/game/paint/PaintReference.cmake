# The per-pixel paint reference, shared by the paint tests and the paint benchmark.
if(NOT TARGET paint_reference)
  add_library(paint_reference STATIC ${CMAKE_CURRENT_LIST_DIR}/PaintReference.cpp)
  target_include_directories(paint_reference PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(paint_reference PUBLIC qt_paint qe_image)
  target_compile_options(paint_reference PRIVATE -ffp-contract=off)
endif()
