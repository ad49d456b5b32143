function param1() return {}, 1e300, -1e300, 0/0 end
function param2() return "n" end
function param3() error("x") end
