# Fails when a source file under ROOT includes a header of a higher layer, or
# when widget-free code includes a widget or OpenGL header. Model code is core,
# grid and solution, and every module's model folder (modules/<name>/model/),
# which may besides include only those layers and other modules' model
# folders; remote is widget-free too.
#   cmake -DROOT=<src folder> -P CheckLayers.cmake
# A folder's rank is its place in the layer order (cmake/LayerRanks.cmake); a
# file may include its own folder and folders of a lower rank only.
if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers.cmake needs -DROOT=<src folder>")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

include("${CMAKE_CURRENT_LIST_DIR}/LayerRanks.cmake")
set(model_rank_limit 2)
# Folders above the model that link no Widgets either.
set(widget_free_areas remote)

set(widget_or_gl_header "^(QtWidgets/|QtOpenGL/|QtCharts/|QOpenGL|QGL|QWidget|QDialog|QMainWindow|QMessageBox|QApplication|QDockWidget|QMenu|QAction|QToolBar|QProgressDialog|QFileDialog|QInputDialog|QLabel|QPushButton|QComboBox|QLineEdit|QTreeWidget|QTableWidget|QListWidget|QSpinBox|QCheckBox|QLayout|QVBoxLayout|QHBoxLayout|QGridLayout|QAbstractButton|QScrollArea|QSplitter|QTabWidget|QToolButton|QStyle|QChart)")

file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE "${ROOT}" "${ROOT}/*.h" "${ROOT}/*.cpp")
if(NOT sources)
  message(FATAL_ERROR "No sources under ${ROOT}")
endif()
set(failures 0)
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" area "${source}")
  if(NOT DEFINED rank_${area})
    message("${source}: the folder '${area}' has no place in the layer order (cmake/CheckLayers.cmake)")
    math(EXPR failures "${failures} + 1")
    continue()
  endif()
  set(own ${rank_${area}})
  set(module_model FALSE)
  if(source MATCHES "^modules/[^/]+/model/")
    set(module_model TRUE)
  endif()
  list(FIND widget_free_areas "${area}" widget_free_index)
  set(widget_free FALSE)
  if(own LESS_EQUAL model_rank_limit OR module_model OR widget_free_index GREATER -1)
    set(widget_free TRUE)
  endif()
  file(STRINGS "${ROOT}/${source}" lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^/\"]+)/[^\"]*\"")
      set(target "${CMAKE_MATCH_1}")
      string(REGEX MATCH "\"[^\"]*\"" header "${line}")
      if(DEFINED rank_${target} AND NOT target STREQUAL area AND NOT rank_${target} LESS own)
        message("${source}:${number}: includes ${header}, a higher layer than ${area}")
        math(EXPR failures "${failures} + 1")
      elseif(module_model AND DEFINED rank_${target} AND NOT header MATCHES "^\"modules/[^/]+/model/"
             AND rank_${target} GREATER model_rank_limit)
        message("${source}:${number}: includes ${header}, a layer above model code")
        math(EXPR failures "${failures} + 1")
      endif()
    elseif(widget_free AND line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
      set(header "${CMAKE_MATCH_1}")
      if(header MATCHES "${widget_or_gl_header}")
        message("${source}:${number}: includes <${header}>, a widget or OpenGL header in widget-free code")
        math(EXPR failures "${failures} + 1")
      endif()
    endif()
  endforeach()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} include(s) break the layer order")
endif()
list(LENGTH sources count)
message("Layer order kept in ${count} files under ${ROOT}")
