# Fails unless README.md states the layer order that cmake/LayerRanks.cmake
# ranks, so that a newcomer reads there where a class belongs.
#   cmake -DREADME=<README.md> -P CheckReadmeLayers.cmake
if(NOT README)
  message(FATAL_ERROR "CheckReadmeLayers.cmake needs -DREADME=<README.md>")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/LayerRanks.cmake")
layer_order_text(order)
file(READ "${README}" text)
# Line breaks in the README count as spaces.
string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
string(FIND "${text}" "(${order})" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${README} does not state the layer order \"(${order})\"")
endif()
message("${README} states the layer order (${order})")
