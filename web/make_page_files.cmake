# The files of the page that makes a release in the browser, beside the
# player in the page folder: the kit in WebAssembly (introkit.js), its
# wrapper and the page over them. The page's assembly (assemble.cmake)
# copies them where the kit in WebAssembly is built; introkit leaves them
# out of a release's page, which is the player alone.
set(QVN_MAKE_PAGE_FILES introkit.js kit.js make.html make.js make.css)
