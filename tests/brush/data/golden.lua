-- A script brush of the brush-set tests: two parameters, no base point.
function param1() return "size", 0, 100, 30 end
function param2() return "spread", 10, 50, 20 end
function main(x, y, pressure) end
