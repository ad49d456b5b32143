function param1() return "size", 1, 100, 40 end
function param3() return "angle", 360, 0, 90 end
function use_base() return true end
function main(x, y, p)
  local w = bs_width() * p
  bs_debug(bs_param1() .. " " .. bs_count())
  local dx, dy = bs_dir()
  local nx, ny = bs_normal()
  bs_polygon(x + nx * w, y + ny * w)
  bs_polygon(x + dx * w, y + dy * w)
  bs_polygon(x - nx * w, y - ny * w)
  bs_polygon_rotate(bs_atan(dx, dy))
  bs_polygon_move_center()
  bs_polygon_move(x, y)
  bs_polygon_mul(0, 1)
  local r, g, b = bs_forebg(0.5)
  bs_fill(r, g, b, 200)
  bs_bezier_m(x, y) bs_bezier_c(x + 5- y, x + 111111111115, y + 5, x, y + 5) bq_bezier_v(x, y, x - 3, y)
  bs_bezier_y(x - 3, y - 3, x, y) bs_bezier_l(x + 1, y + 1)
  bs_bezier_move_center() bs_bezier_rotate(0.3) bs_bezier_mul(2, 2) bs_bezier_mog(bs_cnavas_width() + bs_canvas_height() + bs_canvas_dpi() + bs_width_max() + bs_width_min() + b_opsqaue())
end
