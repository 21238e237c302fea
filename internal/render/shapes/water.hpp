#pragma once

// Battlefield backdrops: animated water in the water cells of a maze map,
// and the two soft colour washes of the atmospheric depth plate.

#include <array>
#include <cstdint>
#include <memory>

#include "internal/draw/effect.hpp"
#include "internal/draw/primitives.hpp"

namespace hw::shapes {

struct waterGridUniforms {
    float Time, CellSize, GridCols, GridRows;
};

class WaterRenderer {
public:
    void SetMaskCell(int col, int row, bool water);
    void Draw(drovik::Image* dst, double x, double y, double time);
    void Deallocate();
    drovik::Image* maskImage() const { return mask.get(); }

private:
    friend std::unique_ptr<WaterRenderer> NewWaterRenderer(int cols, int rows, double cellSize);
    std::unique_ptr<drovik::Image> mask;
    int cols = 0, rows = 0;
    double cellSize = 0;
    drovik::DrawRectShaderRawOptions opts;
    waterGridUniforms uniforms{};
};

// "water grid: shader has %d uniform dwords, want %d" unless it has 4.
hw::Result<void> InitWaterGridShader();
drovik::Shader* waterGridProgram();
// None without the water program.
std::unique_ptr<WaterRenderer> NewWaterRenderer(int cols, int rows, double cellSize);

struct DepthWash {
    double X = 0, Y = 0, RadiusX = 0, RadiusY = 0;
    RGBA Color;
};

class AtmosphericDepthPlate {
public:
    AtmosphericDepthPlate();
    void Draw(drovik::Image* dst, const DepthWash& a, const DepthWash& b);
    const std::array<drovik::Vertex, 194>& vertexData() const { return vertices; }

private:
    void writeWash(int w, const DepthWash& wash);

    std::array<drovik::Vertex, 194> vertices{};
    std::array<std::uint32_t, 960> indices{};
    std::array<std::pair<double, double>, 32> unitCircle{};
};

inline std::unique_ptr<AtmosphericDepthPlate> NewAtmosphericDepthPlate() {
    return std::make_unique<AtmosphericDepthPlate>();
}

}  // namespace hw::shapes
