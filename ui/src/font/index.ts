export { FONT_FACES, type FontFace, fontFaceCss } from "./faces"
export { Font } from "./font"
