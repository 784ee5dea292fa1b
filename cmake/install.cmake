# What `cmake --install` puts in place: the program, its desktop entry, its icons in the hicolor
# theme (the packaging icons of the built-in configuration, named after the identifier, which is
# also the icon its notifications name) and its AppStream metainfo.
file(READ ${CMAKE_SOURCE_DIR}/manifest/velmorada.conf.json manifest_json)
string(JSON VELMORADA_IDENTIFIER GET "${manifest_json}" identifier)
string(JSON VELMORADA_PRODUCT_NAME GET "${manifest_json}" productName)
string(JSON icon_count LENGTH "${manifest_json}" bundle icon)

install(TARGETS velmorada RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(packaging_out ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_SOURCE_DIR}/packaging/linux/app.desktop.in
               ${packaging_out}/${VELMORADA_IDENTIFIER}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/linux/app.metainfo.xml.in
               ${packaging_out}/${VELMORADA_IDENTIFIER}.metainfo.xml @ONLY)
install(FILES ${packaging_out}/${VELMORADA_IDENTIFIER}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging_out}/${VELMORADA_IDENTIFIER}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# icons/WxH.png goes to hicolor/WxH/apps, icons/WxH@2x.png to hicolor/WxH@2/apps; the other
# formats of the list belong to other systems.
math(EXPR last_icon "${icon_count} - 1")
foreach(i RANGE ${last_icon})
  string(JSON icon GET "${manifest_json}" bundle icon ${i})
  if(icon MATCHES "^icons/([0-9]+x[0-9]+)(@2x)?\\.png$")
    set(theme_dir ${CMAKE_MATCH_1})
    if(CMAKE_MATCH_2)
      string(APPEND theme_dir "@2")
    endif()
    install(FILES ${CMAKE_SOURCE_DIR}/manifest/${icon}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${theme_dir}/apps
            RENAME ${VELMORADA_IDENTIFIER}.png)
  endif()
endforeach()
